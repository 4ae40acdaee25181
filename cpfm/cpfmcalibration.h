#pragma once
// The flow meter's 13 calibration words as the calibration dialog keeps
// them: each word's INI key, the range its spin box takes and its factory
// default, and how a word read from "cpfm.ini" or "./config.ini" falls back
// to that default. No widgets here, so the rules are reachable on their own.

#include "cpfm/cpfmblocks.h"

#include <QString>
#include <QVariant>
#include <bitset>

class QSettings;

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

// The word a stored INI value gives: the value itself when it is a whole
// number within the word's range, else the word's default. The range is
// judged before anything is cut to 16 bits, so 70000 or 65536 never pass
// as 4464 or 0; a missing or unreadable value is the default too.
uint16_t calibrationWordFromIni(int index, const QVariant& stored);

// The value `value` shows as in the word's spin box: the nearest end of its
// range when it lies outside.
uint16_t clampToSpinRange(int index, uint16_t value);

// Reads the 13 words from the group of an open INI file; a missing group,
// or a file QSettings cannot read, gives the defaults.
CPFmCalibration readCalibration(QSettings& ini);
// Writes the 13 words, as integers under their keys, into the group.
void writeCalibration(QSettings& ini, const CPFmCalibration& words);

// Which words the operator set in the dialog (typed or by "default").
using CPFmEditedWords = std::bitset<kCPFmCalibrationWords>;

// What the meter is asked to store after the dialog: each word the operator
// set as he set it, every other word exactly as the meter reported it, even
// one its spin box could not show. So nothing goes to the meter that it did
// not report or the operator did not choose.
CPFmCalibration calibrationToWrite(const CPFmCalibration& reported, const CPFmCalibration& shown,
                                   const CPFmEditedWords& edited);
