#pragma once
// A window's texts in the three languages as one table: each row an object
// name and its English, Russian and Italian text. setLanguage of a window
// hands its table to applyCaptions.

#include <QString>
#include <cstddef>

class QWidget;

inline bool isCaptionLanguage(int language)
{
    return language >= 0 && language <= 2;
}

// One text in the three languages, UTF-8: 0 English, 1 Russian, 2 Italian.
struct LanguageText {
    const char* en;
    const char* ru;
    const char* it;
    // The text of `language`; a code without texts gets the English one.
    QString pick(int language) const;
};

struct CaptionRow {
    const char* objectName;
    LanguageText text;
};

// Sets the text of each named label or button below `root`. For a code
// other than 0, 1 and 2 nothing changes.
void applyCaptions(QWidget* root, const CaptionRow* rows, size_t count, int language);

template <size_t N>
void applyCaptions(QWidget* root, const CaptionRow (&rows)[N], int language)
{
    applyCaptions(root, rows, N, language);
}
