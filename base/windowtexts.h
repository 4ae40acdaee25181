#pragma once
// A window's texts in the three languages, kept as one table per window:
// the object a text belongs to, then English, Russian and Italian. Switching
// the language walks the table; a code other than 0, 1 or 2 changes nothing.

#include <QString>

class QWidget;

// One text in the three languages: 0 English, 1 Russian, 2 Italian.
struct LanguageText {
    const char* en;
    const char* ru;
    const char* it;
    // The text of `language`; a code without texts gets the English one.
    QString pick(int language) const;
};

inline bool isKnownLanguage(int language)
{
    return language >= 0 && language <= 2;
}

// One row of a window's table: the object by name and its text.
struct CaptionRow {
    const char* objectName;
    LanguageText text;
};

// Sets the text of each object of `rows` found under `root`: a label's or a
// button's text, a group box's title. Returns how many rows found their
// object. Nothing happens for an unknown language code.
template <size_t N>
int applyCaptions(QWidget* root, const CaptionRow (&rows)[N], int language);
int applyCaptions(QWidget* root, const CaptionRow* rows, size_t count, int language);

// The text an object of the table shows now (label, button or group box
// title); empty for another kind of widget.
QString captionOf(const QWidget* widget);

template <size_t N>
int applyCaptions(QWidget* root, const CaptionRow (&rows)[N], int language)
{
    return applyCaptions(root, rows, N, language);
}
