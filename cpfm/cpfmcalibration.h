#pragma once
// The flow meter's 13 calibration words as the calibration dialog keeps
// them: each word's INI key, the range its spin box takes and its factory
// default, and how a word read from "cpfm.ini" or "./config.ini" falls back
// to that default. No widgets here, so the rules are reachable on their own.

#include "base/inifile.h"
#include "cpfm/cpfmblocks.h"

#include <QString>
#include <QVariant>
#include <bitset>

// One calibration word: where it is kept and what it may hold.
struct CPFmWordRule {
    const char* key;         // the same key in "cpfm.ini" and "./config.ini"
    const char* spinBox;     // the dialog's spin box for it
    uint16_t minimum;        // the spin box's range; anything else falls back
    uint16_t maximum;
    uint16_t defaultValue;
};

// The words in the record's order (the order they travel to the meter in).
const CPFmWordRule& cpfmWordRule(int index);

// The group both INI files keep the words in.
extern const char* const kCPFmGroup;

// 500 for every point, 1000 for the switch-over value: what a meter leaves
// the factory with, and what the record holds before anything is read.
CPFmCalibration defaultCalibration();

// The word a stored INI value gives: the value read as an unsigned whole
// number (anything else, "-1" or "12ab", reads as 0, as the files have
// always been read); a number above 64000, however large, and 0 for a word
// whose spin box starts above 0, fall back to the word's default. Only a
// number in range becomes the 16-bit word, so 70000 gives the default, not
// the 4464 of its low 16 bits, and a switch-over value of 1 stays 1 though
// its box shows 2. A missing value is the default.
uint16_t calibrationWordFromIni(int index, const QVariant& stored);

// Reads the 13 words from the group of an open INI file; a missing group,
// or a file QSettings cannot read, gives the defaults.
CPFmCalibration readCalibration(QSettings& ini);
// The 13 words as integers under their keys, for the group CPFM.
IniValues calibrationIniValues(const CPFmCalibration& words);

// Which words the operator set in the dialog (typed or by "default").
using CPFmEditedWords = std::bitset<kCPFmCalibrationWords>;
