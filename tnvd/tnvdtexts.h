#pragma once
// The TEST BENCH tab's texts in English, Russian and Italian, in one table,
// with the tank's level texts and the settings command's messages.

#include "base/windowtexts.h"

#include <cstddef>

namespace tnvdtexts {

// The captions setLanguage switches, by object name.
extern const CaptionRow captions[];
extern const size_t captionCount;

extern const LanguageText tankMinimum;
extern const LanguageText tankNormal;

// The settings command: the device is not connected, so its calibration
// cannot be read; the device did not confirm the calibration write (which
// it may have taken all the same); the operator changed a calibration that
// was never read, so nothing was sent; the device's link was moved to another
// interface or port, so the calibration read over the old one was not sent.
extern const LanguageText calibrationsTitle;
extern const LanguageText cannotReadCalibrations;
extern const LanguageText calibrationNotConfirmed;
extern const LanguageText calibrationNotRead;
extern const LanguageText calibrationNotSentElsewhere;

} // namespace tnvdtexts
