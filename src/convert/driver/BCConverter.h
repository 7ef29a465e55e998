#pragma once
// The object that converts one media object: made by the conversion job on the
// conversion's worker thread, used for one conversion, then dropped. The initialiser
// gathers what does not change while the conversion runs: the media object, the job's
// identifier, the encoder check's answer, the log writer, the catalogue id, the output base
// name, the tool paths, the work folder and the report. It holds the conversion's state,
// hands it to each step as const and keeps what the step answers it made.
#include <QList>
#include <QString>
#include <memory>

#include "convert/core/ConversionState.h"
#include "convert/destination/CleanUp.h"
#include "convert/destination/Destination.h"
#include "convert/preparation/PreparationSteps.h"
#include "convert/report/ConversionReport.h"
#include "media/BCCReporter.h"
#include "media/BCError.h"
#include "media/HelperInfo.h"
#include "media/MediaFile.h"

namespace zuvo {

class BCConverter {
 public:
  // A converter for one media object. Takes the next catalogue id from "NextCNID" and
  // stores the one after it at once; clears the stop request and the progress, and the
  // pass-through flag when "EnableFASTMode" is off. Null without a media object.
  static std::unique_ptr<BCConverter> init(const MediaFilePtr& media, const QString& identifier,
                                           const HelperInfo& turbo264, const Reporter& reporter,
                                           const ConversionReport& report);

  // What the steps read. A caller may set a tool, the work folder or the user's language
  // before Convert; the steps themselves only read it.
  const ConversionState& state() const { return state_; }
  ConversionState& state() { return state_; }

  // Convert.cpp: the whole conversion. A failed conversion removes the outputs it made
  // itself in the work folder, so that a retry is not refused.
  BCError Convert();

  // ---- Steps that Convert calls, each answering NoError or the error that ends it. ----
  // BCConverter.cpp: the preparation steps; the file a step made is the source that the later
  // steps and the passes read.
  BCError VideoJoin();
  BCError ExtractDVD();
  BCError MTSPreprocess();
  BCError BurnInSubtitle();
  // Convert.cpp: the subtitle export, which always goes on.
  BCError ExtractSubtitles();
  // BCConverter.cpp: the audio export; the passes add the sound from its files when it made any.
  BCError ExtractAudio();
  // ConversionTail.cpp: what follows the video encode of a pass (audio, subtitles, tags,
  // destination), NoError to go on; and what follows the last pass, answering the result.
  BCError FinishPass(int passindex);
  BCError FinishConversion(const BCError& result);

  // BCConverter.cpp: empties the work folder of the intermediates that conversions made,
  // recording first what this one made since its start.
  void CleanUpConversionFiles();
  // Convert.cpp: the names of the work folder's files when this conversion began, after
  // the first clean-up; what appears later under an intermediate's name is this conversion's.
  void NoteWorkFolderAtStart();

  // RemoteMessage.cpp: posts "RemoteReport" with this converter as the object.
  void sendRemoteMessage(const QString& title, const QString& description, qint32 type, bool sticky);

 private:
  BCConverter() = default;
  BCError ConvertSteps();
  // The step's new source, when it made one, is read from then on; its error is the answer.
  BCError useWhatItMade(const PreparedSource& made);
  // Convert.cpp: after a failure, this conversion's outputs in the work folder go (the
  // names it gave them), except `keptoutput_`; its intermediates are recorded for the next
  // conversion's clean-up.
  void RemoveFailedOutput();

  ConversionState state_;
  WorkFolderStart start_;
  QString keptoutput_;  // a finished output that could not be placed: the failure says where it is
  QList<PlacedOutput> placedoutputs_;  // each pass's output placed, for a later failure to take back
};

}  // namespace zuvo
