#pragma once
// Emptying the work folder of the intermediates conversions made. Only files the work
// folder's record of Zuvo's own files names are removed: the folder may be the user's, with
// their own files of the same names.
#include <QSet>
#include <QString>
#include <optional>

#include "convert/core/ConversionState.h"

namespace zuvo {

// The work folder's files when a conversion began, after the first clean-up: what appears
// later under an intermediate's name is that conversion's. Not noted before then.
struct WorkFolderStart {
  bool noted = false;
  QSet<QString> files;
};

// Records what the conversion made, then removes every intermediate of ours.
void CleanUpConversionFiles(const ConversionState& conversion, const WorkFolderStart& start);
// What appeared in the work folder under an intermediate's name since the start goes into
// the record, for the next clean-up; reserved names left unwritten leave it.
void RecordIntermediates(const ConversionState& conversion, const WorkFolderStart& start);
// A file in the work folder under a name this conversion gives an intermediate that the
// clean-up left there (the user's own); nothing when none is in the way.
std::optional<QString> IntermediateInTheWay(const ConversionState& conversion);
// The record names every intermediate name free at the start as this conversion's, before
// any step writes one.
void ReserveIntermediates(const ConversionState& conversion, const WorkFolderStart& start);

}  // namespace zuvo
