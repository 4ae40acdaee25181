#pragma once
// A window's texts in the three languages, kept as one table of rows
// (object name, English, Russian, Italian) and set on the labels and
// buttons of that name.

class QWidget;

struct WidgetText {
    const char* objectName;
    const char* texts[3];   // 0 English, 1 Russian, 2 Italian (UTF-8)
};

inline bool isLanguageCode(int language)
{
    return language >= 0 && language <= 2;
}

// Sets each row's text for `language` on the label or button of that name
// below `root`; a code other than 0, 1 or 2 changes nothing.
void applyWidgetTexts(QWidget* root, const WidgetText* begin, const WidgetText* end, int language);

template <int N>
void applyWidgetTexts(QWidget* root, const WidgetText (&table)[N], int language)
{
    applyWidgetTexts(root, table, table + N, language);
}
