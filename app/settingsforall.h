#pragma once
// The settings that concern the whole program: which device panels have a
// tab (test bench, flow meter, CP tester) and the language code (0 English,
// 1 Russian, 2 Italian). They live in the group SETTING_FOR_ALL of
// "./config.ini"; the dialog "Configuration" switches the panels on and off.
// The main window reads the four members directly and sets `language`.

#include <QDialog>

class QAbstractButton;

namespace Ui {
class SettingsForAll;
}

class SettingsForAll : public QDialog {
    Q_OBJECT
public:
    // Reads "./config.ini" at once (readConfig).
    explicit SettingsForAll(QWidget* parent = nullptr);
    ~SettingsForAll() override;

    bool tnvdWindowOn = true;
    bool cpfmWindowOn = true;
    bool cptesterWindowOn = true;
    int language = 1;

    // Loads the group into the members and the check boxes. Without the
    // file an information box says so and everything stays as it is; a key
    // the file lacks keeps its value too, so a file from before the group
    // existed still shows every panel.
    void readConfig();
    // Writes `language` as LANGUAGE_SET and leaves every other key alone.
    void saveLanguage();

private slots:
    // OK: the three check boxes become the flags, and all four are stored.
    void on_buttonBox_clicked(QAbstractButton* button);

private:
    Ui::SettingsForAll* ui;
};
