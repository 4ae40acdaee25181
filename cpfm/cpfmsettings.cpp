#include "cpfm/cpfmsettings.h"
#include "ui_cpfmsettings.h"

#include "base/configfile.h"
#include "base/inifile.h"
#include "base/log.h"
#include "base/messagebox.h"
#include "base/seams.h"
#include "base/windowtexts.h"

#include <QFileInfo>
#include <QSettings>
#include <QSpinBox>

namespace {

const char* const kFactoryFile = "cpfm.ini";

// The captions the language switch sets; the window title, the two headings
// and the "default" button keep the form's texts.
const CaptionRow kCaptions[] = {
    {"label_7", {"FlowMeter 1", "расходомер 1", "Flussometro 1"}},
    {"label_2", {"litr", "литры", "Litri"}},
    {"label", {"value", "значение", "Valore"}},
    {"label_9",
     {"Flow meter\nconfig. Point 1\n[imp/l]:", "Конфиг. датчика\nпотока. Точка 1\n[имп/л]:",
      "Flussometro \nconfig. Punto 1\n [imp/l]:"}},
    {"label_12",
     {"Flow meter\nconfig. Point 2\n[imp/l]:", "Конфиг. датчика\nпотока. Точка 2\n[имп/л]:",
      "Flussometro \nconfig. Punto 2\n [imp/l]:"}},
    {"label_15", {"FlowMeter 2", "расходомер 2", "Flussometro 2"}},
    {"label_3", {"litr", "литры", "Litri"}},
    {"label_4", {"value", "значение", "Valore"}},
    {"label_10",
     {"Flow meter\nconfig. Point 1\n[imp/l]:", "Конфиг. датчика\nпотока. Точка 1\n[имп/л]:",
      "Flussometro \nconfig. Punto 1\n [imp/l]:"}},
    {"label_11",
     {"Flow meter\nconfig. Point 2\n[imp/l]:", "Конфиг. датчика\nпотока. Точка 2\n[имп/л]:",
      "Flussometro \nconfig. Punto 2\n [imp/l]:"}},
    {"label_8", {"FlowMeter 3", "расходомер 3", "Flussometro 3"}},
    {"label_17",
     {"Flow meter\nconfig. Point 1\n[imp/l]:", "Конфиг. датчика\nпотока. Точка 1\n[имп/л]:",
      "Flussometro \nconfig. Punto 1\n [imp/l]:"}},
    {"label_19",
     {"Flow meter\nconfig. Point 2\n[imp/l]:", "Конфиг. датчика\nпотока. Точка 2\n[имп/л]:",
      "Flussometro \nconfig. Punto 2\n [imp/l]:"}},
    {"label_18",
     {"Switch\n flowmeter value.\nsw [ml/s]", "Значение\nпереключения\nдатчиков потока.\nsw [мл/c]",
      "Cambio valore\n misuratore di flusso\nsw [ml/s]"}},
};

QString statusName(QSettings::Status status)
{
    switch (status) {
    case QSettings::NoError:
        return QStringLiteral("NoError");
    case QSettings::AccessError:
        return QStringLiteral("AccessError");
    case QSettings::FormatError:
        return QStringLiteral("FormatError");
    }
    return QString::number(int(status));
}

} // namespace

CPFmSettings::CPFmSettings(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::CPFmSettings)
{
    ui->setupUi(this);
    // A dialog makes its first push button the one Return clicks. Here that
    // is "default": Return, pressed to finish typing a value, would replace
    // every word (and with them the meter's calibration) by the file's.
    ui->pushButton_default->setAutoDefault(false);
    ui->pushButton_default->setDefault(false);
    for (int i = 0; i < kCPFmCalibrationWords; ++i) {
        QSpinBox* box = findChild<QSpinBox*>(QLatin1String(cpfmWordRule(i).spinBox));
        m_spinBoxes[size_t(i)] = box;
        m_operatorEdits.watch(box);
        connect(box, &QSpinBox::editingFinished, this, &CPFmSettings::outputChanged);
    }
}

CPFmSettings::~CPFmSettings()
{
    delete ui;
}

QString CPFmSettings::resolvedPath(const QString& path)
{
    return QFileInfo(path).isAbsolute() ? path : appPath(path);
}

void CPFmSettings::outputChanged()
{
    for (int i = 0; i < kCPFmCalibrationWords; ++i) {
        QSpinBox* box = m_spinBoxes[size_t(i)];
        if (sender() != box)
            continue;
        // The focus leaving a box the operator did not change (the first
        // box loses it when the dialog closes) is no edit: a word the box
        // cannot show, 65535 from an erased meter, goes back as reported.
        // A value typed or stepped is his choice, even the one shown.
        if (m_operatorEdits.edited(box)) {
            m_record[size_t(i)] = uint16_t(box->value());
            m_edited.set(size_t(i));
        }
        return;
    }
    logLine(QStringLiteral("CpFMSettings [Warn] Unknown sender"));
}

void CPFmSettings::loadSettings(const QString& path)
{
    if (!path.isEmpty()) {
        QSettings ini(resolvedPath(path), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        m_record = readCalibration(ini);
    }
    m_edited.reset();
    showRecord();
}

// A box shows a word outside its range at the nearest end; the record keeps
// the word itself until the operator changes that box.
void CPFmSettings::showRecord()
{
    for (int i = 0; i < kCPFmCalibrationWords; ++i)
        m_operatorEdits.show(m_spinBoxes[size_t(i)], m_record[size_t(i)]);
}

bool CPFmSettings::saveSettings(const QString& path)
{
    const QString file = resolvedPath(path);
    const QSettings::Status status = saveConfigGroup(file, QLatin1String(kCPFmGroup), calibrationIniValues(m_record));
    if (status == QSettings::NoError)
        return true;
    logLine(QStringLiteral("CpFMSettings [Warn] ") + file + QStringLiteral(" not written: ") + statusName(status));
    return false;
}

void CPFmSettings::on_pushButton_default_clicked()
{
    logLine(QStringLiteral("cpfm.ini opened"));
    const QString file = appPath(QLatin1String(kFactoryFile));
    if (!QFileInfo(file).isFile()) {
        msg::information(nullptr, QStringLiteral("Конфигурация"),
                         QStringLiteral("Не найден файл конфигурации: cpfm.ini"));
        // Without the factory values the words shown stay as they are: no
        // default may take the place of a word the meter reported.
        return;
    }
    QSettings ini(file, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    // An unreadable file gives no factory values either, and says so.
    if (!iniFileReadable(ini)) {
        msg::information(nullptr, QStringLiteral("Конфигурация"),
                         QStringLiteral("Ошибка чтения файла конфигурации: cpfm.ini"));
        return;
    }
    m_record = readCalibration(ini);
    m_edited.set();
    showRecord();
}

void CPFmSettings::setLanguage(int language)
{
    applyCaptions(this, kCaptions, language);
}
