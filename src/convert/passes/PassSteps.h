#pragma once
// The steps of the passes that the converter runs on its conversion, each in the file named
// after it. Each reads the conversion and answers what it made.
#include "convert/core/ConversionState.h"
#include "media/BCError.h"

namespace zuvo {

// ExtractAudio.cpp: the audio tracks exported to files of their own when they need it.
// NoError, or the error that ends the conversion; and whether a track's file was made (the
// passes then add the sound from those files).
struct ExportedAudio {
  BCError error = BCError::NoError();
  bool soundExported = false;
};
ExportedAudio extractAudio(const ConversionState& conversion);

// EncodeFastMode.cpp, EncodeTurbo264.cpp: the pass-through copy and the hardware-encoder export
// of one pass (`passindex` 0 the HD or only pass, 1 the SD pass of an HD-and-SD conversion);
// true when the pass's video is done and the ffmpeg encode is skipped.
bool encodeFastMode(const ConversionState& conversion, int passindex);
bool encodeTurbo264(const ConversionState& conversion, int passindex);

}  // namespace zuvo
