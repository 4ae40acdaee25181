#pragma once
// The one check every reader and writer of an INI file makes before it
// touches a value. QSettings turns a stored value that begins with
// "@Variant(" or "@DateTime(" into an object read from a Qt data stream
// when the value's group is first read (every group, when the file is
// written). A damaged or made-up one can ask for more memory than there is
// (Qt then throws std::bad_alloc out of the read) or crash Qt's readers of
// its picture types outright; neither can be caught safely. Korvane stores
// only numbers, truth values and texts, none of which QSettings writes that
// way, so a file that could hold such a value is none of ours.

class QSettings;

// Whether `ini`'s file can be read safely: false when it holds an '@' (with
// which every stored object begins) or an escape that could make one
// ("\x.." or an octal "\0".."\7"), and then the log has a line naming the
// file. On false the caller reads no value of the file and writes nothing
// to it. A file that is not there is readable: it holds nothing.
bool iniFileReadable(const QSettings& ini);
