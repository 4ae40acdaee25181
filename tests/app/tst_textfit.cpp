// Every text of the three panels, of their dialogs and of the plan chooser
// and editor fits its widget in English, Russian and Italian. The texts come
// from the windows themselves after each language switch, and the values the
// displays show at run time from the panels' own formatting at the widest
// value each can take; each is measured with its widget's font as the main
// window leaves it (style sheet, pinned fonts, the design fonts registered)
// against the room the widget's style leaves for it. A text that another
// control of its window covers does not fit either.

#include "support/testsupport.h"

#include "app/mainwindow.h"
#include "app/startup.h"
#include "cpfm/cpfm.h"
#include "cpfm/cpfmreadings.h"
#include "cpfm/cpfmsettings.h"
#include "cptester/cptester.h"
#include "cptester/cptesterreadings.h"
#include "cptester/cptestersettings.h"
#include "cptester/runchecks.h"
#include "cptester/runtexts.h"
#include "cptester/teststep.h"
#include "link/connection.h"
#include "testplan/testplan.h"
#include "testplan/testplaneditcp.h"
#include "tnvd/limb.h"
#include "widgets/manometer.h"
#include "tnvd/tnvd.h"
#include "tnvd/tnvdtexts.h"
#include "tnvd/tnvdview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace korvanetest;

namespace {

// ---- measuring ----------------------------------------------------------------

// Where a text goes in its widget: the room the widget's style leaves for
// text, what the text needs there, and the rectangle it takes (widget
// coordinates).
struct Placement {
    QRect room;
    QSize need;
    QRect taken;
    bool fits() const { return need.width() <= room.width() && need.height() <= room.height(); }
};

QSize plainTextSize(const QFont& font, const QString& text, int flags = 0)
{
    return QFontMetrics(font).size(flags, text);
}

// What the style adds around a content of `type`: measured on a content so
// large that no minimum size of the style (Fusion's 80-pixel push button)
// comes into it.
template <class Option>
QSize styleMargins(const QWidget* widget, QStyle::ContentsType type, const Option& option)
{
    const QSize large(2000, 2000);
    return widget->style()->sizeFromContents(type, &option, large, widget) - large;
}

QRect placed(const QRect& room, QSize need, Qt::Alignment alignment, const QWidget* widget)
{
    return QStyle::alignedRect(widget->layoutDirection(), alignment, need, room);
}

Placement labelPlacement(const QLabel* label, const QString& text)
{
    const QFont& font = label->font();
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    // A framed label without an indent of its own keeps half an x from its
    // aligned edges, as QLabel lays out its text.
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = QFontMetrics(font).horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    const Qt::Alignment align = label->alignment();
    if (indent > 0) {
        if (align & Qt::AlignLeft)
            room.setLeft(room.left() + indent);
        if (align & Qt::AlignRight)
            room.setRight(room.right() - indent);
        if (align & Qt::AlignTop)
            room.setTop(room.top() + indent);
        if (align & Qt::AlignBottom)
            room.setBottom(room.bottom() - indent);
    }
    QSize need;
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(font);
        document.setHtml(text);
        if (label->wordWrap())
            document.setTextWidth(room.width());
        need = QSize(int(std::ceil(document.idealWidth())), int(std::ceil(document.size().height())));
    } else if (label->wordWrap()) {
        need = QFontMetrics(font)
                   .boundingRect(QRect(0, 0, room.width(), 100000), int(Qt::TextWordWrap | Qt::AlignLeft), text)
                   .size();
    } else {
        need = plainTextSize(font, text);
    }
    return {room, need, placed(room, need, align, label)};
}

Placement pushButtonPlacement(const QPushButton* button, const QString& text)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->autoDefault() || button->isDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    QSize content = plainTextSize(button->font(), text, Qt::TextShowMnemonic);
    if (!button->icon().isNull())
        content = QSize(content.width() + button->iconSize().width() + 4,
                        std::max(content.height(), button->iconSize().height()));
    const QSize margins = styleMargins(button, QStyle::CT_PushButton, option);
    const QRect room(QPoint(margins.width() / 2, margins.height() / 2), button->size() - margins);
    return {room, content, placed(room, content, Qt::AlignCenter, button)};
}

// A tool button's text beside or under its icon, as QToolButton lays them
// out: four pixels between the two.
Placement toolButtonPlacement(const QToolButton* button, const QString& text)
{
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    option.toolButtonStyle = button->toolButtonStyle();
    option.subControls = QStyle::SC_ToolButton;
    option.features = QStyleOptionToolButton::None;
    const QSize textSize = plainTextSize(button->font(), text, Qt::TextShowMnemonic);
    QSize content = textSize;
    const QSize icon = button->iconSize();
    switch (button->toolButtonStyle()) {
    case Qt::ToolButtonTextUnderIcon:
        content = QSize(std::max(icon.width(), textSize.width()), icon.height() + 4 + textSize.height());
        break;
    case Qt::ToolButtonTextBesideIcon:
        content = QSize(icon.width() + 4 + textSize.width(), textSize.height());
        break;
    default:
        break;
    }
    const QSize margins = styleMargins(button, QStyle::CT_ToolButton, option);
    const QRect room(QPoint(margins.width() / 2, margins.height() / 2), button->size() - margins);
    return {room, content, placed(room, content, Qt::AlignCenter, button)};
}

Placement checkablePlacement(const QAbstractButton* button, const QString& text)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QStyle::ContentsType type =
        qobject_cast<const QRadioButton*>(button) ? QStyle::CT_RadioButton : QStyle::CT_CheckBox;
    QSize content = button->style()
                        ->itemTextRect(QFontMetrics(button->font()), QRect(), Qt::TextShowMnemonic, false, text)
                        .size();
    if (!button->icon().isNull())
        content = QSize(content.width() + button->iconSize().width() + 4,
                        std::max(content.height(), button->iconSize().height()));
    const QSize margins = styleMargins(button, type, option);
    const QRect room(QPoint(margins.width(), 0), button->size() - QSize(margins.width(), 0));
    return {room, content, placed(room, content, Qt::AlignLeft | Qt::AlignVCenter, button)};
}

Placement groupTitlePlacement(const QGroupBox* group, const QString& title)
{
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = title;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QFontMetrics metrics(group->font());
    const QSize content(metrics.horizontalAdvance(title + QLatin1Char(' ')), metrics.height());
    const QSize margins = styleMargins(group, QStyle::CT_GroupBox, option);
    const QRect room(QPoint(0, 0), QSize(group->width() - margins.width(), metrics.height()));
    return {room, content, placed(room, content, Qt::AlignLeft | Qt::AlignTop, group)};
}

// A spin box's text goes into its edit field, less the two pixels its line
// edit keeps free on either side.
Placement spinBoxPlacement(const QAbstractSpinBox* spin, const QString& text)
{
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.frame = spin->hasFrame();
    option.buttonSymbols = spin->buttonSymbols();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    if (spin->buttonSymbols() != QAbstractSpinBox::NoButtons)
        option.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect field =
        spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, spin);
    const QRect room = field.adjusted(2, 0, -2, 0);
    const QSize need = plainTextSize(spin->font(), text);
    return {room, need, placed(room, need, spin->alignment(), spin)};
}

Placement comboPlacement(const QComboBox* combo, const QString& text)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QSize need = plainTextSize(combo->font(), text);
    return {room, need, placed(room, need, Qt::AlignLeft | Qt::AlignVCenter, combo)};
}

Placement lineEditPlacement(const QLineEdit* edit, const QString& text)
{
    const QRect room = edit->contentsRect().adjusted(2, 0, -2, 0) - edit->textMargins();
    const QSize need = plainTextSize(edit->font(), text);
    return {room, need, placed(room, need, edit->alignment(), edit)};
}

// Where `text` goes in `widget`; nothing for a widget that shows no text.
std::optional<Placement> placement(const QWidget* widget, const QString& text)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return labelPlacement(label, text);
    if (auto* button = qobject_cast<const QPushButton*>(widget))
        return pushButtonPlacement(button, text);
    if (auto* button = qobject_cast<const QToolButton*>(widget))
        return toolButtonPlacement(button, text);
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return checkablePlacement(button, text);
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return groupTitlePlacement(group, text);
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return spinBoxPlacement(spin, text);
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return comboPlacement(combo, text);
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return lineEditPlacement(edit, text);
    return std::nullopt;
}

// ---- what each widget shows -------------------------------------------------

QString spinText(const QAbstractSpinBox* spin, double value)
{
    QString number;
    if (auto* whole = qobject_cast<const QSpinBox*>(spin)) {
        number = whole->locale().toString(int(value));
        if (!whole->isGroupSeparatorShown())
            number.remove(whole->locale().groupSeparator());
        return whole->prefix() + number + whole->suffix();
    }
    auto* decimal = qobject_cast<const QDoubleSpinBox*>(spin);
    number = decimal->locale().toString(value, 'f', decimal->decimals());
    if (!decimal->isGroupSeparatorShown())
        number.remove(decimal->locale().groupSeparator());
    return decimal->prefix() + number + decimal->suffix();
}

// The texts a widget shows of itself now: a caption, a spin box's ends of
// range, a list's entries.
QStringList ownTexts(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text().isEmpty() ? QStringList() : QStringList{label->text()};
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().isEmpty() ? QStringList() : QStringList{button->text()};
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title().isEmpty() ? QStringList() : QStringList{group->title()};
    if (auto* spin = qobject_cast<const QSpinBox*>(widget))
        return {spinText(spin, spin->minimum()), spinText(spin, spin->maximum())};
    if (auto* spin = qobject_cast<const QDoubleSpinBox*>(widget))
        return {spinText(spin, spin->minimum()), spinText(spin, spin->maximum())};
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            if (!combo->itemText(i).isEmpty())
                items << combo->itemText(i);
        return items;
    }
    return {};
}

// The widget of that name in root's own window (a panel's dialogs use the
// same names for their objects).
QWidget* ownWidget(QWidget* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QWidget* widget : root->findChildren<QWidget*>(name))
        if (widget->window() == root->window())
            return widget;
    return nullptr;
}

// A widget hidden inside a layout takes no place and is never shown.
bool hiddenFromItsLayout(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (!widget->isHidden() || !parent)
        return false;
    for (const QLayout* layout : parent->findChildren<QLayout*>())
        if (layout->indexOf(const_cast<QWidget*>(widget)) >= 0)
            return true;
    return false;
}

// The named widgets of root's own window under root.
QList<QWidget*> ownWidgets(QWidget* root)
{
    QList<QWidget*> widgets{root};
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (widget->window() == root->window() && !widget->objectName().isEmpty()
            && !hiddenFromItsLayout(widget))
            widgets << widget;
    return widgets;
}

// A plan step as wide as the run's label can show it: the largest
// frequency, duty and step time a plan may carry.
TestStep widestStep()
{
    TestStep step;
    step.lp1Pwm = 64000;
    step.lp1Duty = 100;
    step.stepTime = 9999;
    return step;
}

// ---- the dial's painted texts -------------------------------------------------

// Records the texts drawn on it with the font each is drawn in, as a
// screen of the primary screen's resolution would show them.
class TextRecorder : public QPaintDevice {
public:
    struct Drawn {
        QPointF baseline;
        QString text;
        QFont font;
    };
    QList<Drawn> drawn;

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmWidthMM:
        case PdmHeightMM:
            return int(2000 * 25.4 / screen->logicalDotsPerInch());
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return int(screen->logicalDotsPerInchX());
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return int(screen->logicalDotsPerInchY());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* owner)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , m_owner(owner)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                m_transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawLines(const QLineF*, int) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            m_owner->drawn << Drawn{m_transform.map(p), item.text(), item.font()};
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder* m_owner;
        QTransform m_transform;
    };
    mutable Engine m_engine{this};
};

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT

    std::unique_ptr<TempAppDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    QPointer<TestPlanEditCP> m_editor;

    // Each window by the name the table gives it, as the program builds it.
    QList<QPair<QString, QWidget*>> windows() const
    {
        CPTester* cp = m_window->cptesterPanel();
        return {{"Tnvd", m_window->tnvdPanel()},
                {"CPFm", m_window->cpfmPanel()},
                {"CPTester", cp},
                {"Connection", m_window->tnvdPanel()->connection()},
                {"CPFmSettings", m_window->cpfmPanel()->settingsDialog()},
                {"CPTesterSettings", cp->settingsDialog()},
                {"TestPlan", cp->testPlan()},
                {"TestPlanEditCP", m_editor.data()},
                {"Limb", m_window->tnvdPanel()->limb()}};
    }

    QWidget* window(const QString& name) const
    {
        for (const auto& entry : windows())
            if (entry.first == name)
                return entry.second;
        return nullptr;
    }

    // A panel's layouts from the outermost in, as showing it would run them.
    static void layOut(QWidget* root)
    {
        for (QWidget* widget : QList<QWidget*>{root} + root->findChildren<QWidget*>())
            if (widget->window() == root->window() && widget->layout())
                widget->layout()->activate();
    }

    // As the main window sets it, and as the CP tester hands it to the
    // chooser and the chooser to its editor when they open; the panels'
    // layouts then make room for the new texts as they would on screen.
    void setLanguage(int language)
    {
        m_window->setLanguage(language);
        m_window->cptesterPanel()->testPlan()->setLanguage(language);
        m_editor->setLanguage(language);
        for (const auto& entry : windows())
            if (!entry.second->isWindow())
                layOut(entry.second);
        QCoreApplication::processEvents();
    }

    // The displays' texts at run time, at the widest value each can take.
    QList<std::tuple<QString, QString, QString>> runTimeTexts(int language)
    {
        QList<std::tuple<QString, QString, QString>> rows;
        const auto add = [&rows](const char* window, const QString& object, const QString& text) {
            rows << std::make_tuple(QString::fromLatin1(window), object, text);
        };
        const auto numbered = [](const char* stem, int n) { return QString::fromLatin1(stem).arg(n); };

        // The test bench: words of 16 bits, the temperature signed.
        using namespace tnvdview;
        for (const char* label : {"label_rpm", "label_cycles"})
            add("Tnvd", QString::fromLatin1(label), QString::number(UINT16_MAX));
        add("Tnvd", "label_angle", shaftAngleText(35999, 0, true));
        add("Tnvd", "label_temperat", QString::number(temperatureDegrees(INT16_MIN)));
        for (int channel = 1; channel <= 12; ++channel) {
            add("Tnvd", numbered("label_angle%1", channel), injectionAngleText(UINT16_MAX));
            add("Tnvd", QStringLiteral("lineEdit_%1").arg(channel, 2, 10, QLatin1Char('0')),
                QString::number(kGlassMax));
        }
        for (const LanguageText* level : {&tnvdtexts::tankMinimum, &tnvdtexts::tankNormal})
            add("Tnvd", "label_tank_empty", level->pick(language));

        // The flow meter: flows of 32 bits, temperatures signed 16 bits.
        const cpfm::FlowTexts flows = cpfm::flowTexts(UINT32_MAX, UINT32_MAX);
        const QString coldest = cpfm::readingText(cpfm::degreesCelsius(INT16_MIN));
        for (int channel : {1, 2}) {
            const QString stem = QStringLiteral("fl%1_").arg(channel);
            add("CPFm", stem + "flow_in", flows.perHour);
            add("CPFm", stem + "flow_in_2", flows.perMinute);
            add("CPFm", stem + "middleflow_in", flows.meanPerHour);
            add("CPFm", stem + "middleflow_in_2", flows.meanPerMinute);
            add("CPFm", stem + "temperat_in", coldest);
        }

        // The CP tester, through the slots its partners drive.
        CPTester* cp = m_window->cptesterPanel();
        const auto shown = [cp](const char* name) {
            return qobject_cast<QLabel*>(ownWidget(cp, QString::fromLatin1(name)))->text();
        };
        for (int level : {0, 1, 2}) {
            cp->full_tank(level);
            add("CPTester", "label_tank_empty", shown("label_tank_empty"));
        }
        cp->real_temp(temperatureDegrees(INT16_MIN));
        add("CPTester", "label_temperat_2", shown("label_temperat_2"));
        cp->setpoint_rpm(UINT16_MAX);
        add("CPTester", "label_rpms", shown("label_rpms"));
        // The pressures are running means: held long enough at either end
        // of the word, they show it.
        for (unsigned int value : {0u, unsigned(UINT16_MAX)}) {
            for (int reading = 0; reading < 200; ++reading) {
                cp->state_t_temp1(value);
                cp->state_t_press1(value);
                cp->state_t_temp2(value);
                cp->state_t_press2(value);
            }
            for (const char* label : {"label_t_temp1", "label_t_press1", "label_t_temp2", "label_t_press2"})
                add("CPTester", QString::fromLatin1(label), shown(label));
        }
        for (int channel : {1, 2}) {
            const QString stem = QStringLiteral("fl%1_").arg(channel);
            add("CPTester", stem + "flow_in", flows.perHour);
            add("CPTester", stem + "middleflow_in", flows.meanPerHour);
            // Limits as a plan editor's step gives them: a flow of up to 300
            // and its tolerance, to two decimals.
            const runcheck::FlowLimitTexts limits = runcheck::flowLimitTexts(channel, 299.97, 599.98);
            add("CPTester", numbered("label_flow%1", channel), limits.label);
            add("CPTester", stem + "flow_in_2", limits.minText);
            add("CPTester", stem + "middleflow_in_2", limits.maxText);
        }
        using namespace CPTesterReadings;
        add("CPTester", "hp_pressure_in", QString::number(UINT16_MAX));
        add("CPTester", "hp_skvaj_in", hpDutyText(UINT16_MAX));
        add("CPTester", "label_rp2", speedText(UINT16_MAX));
        for (int ring : {1, 2}) {
            add("CPTester", numbered("lp%1_current_in", ring), lpCurrentText(lpCurrentAmps(UINT16_MAX)));
            add("CPTester", numbered("lp%1_skvaj_in", ring), lpDutyText(UINT16_MAX));
        }
        for (const char* letter : {"L", "R"})
            add("CPTester", "label_dir_2", QString::fromLatin1(letter));
        const TestStep step = widestStep();
        for (int state = 1; state <= 8; ++state)
            if (const std::optional<QString> text = RunTexts::stateLabel(state, language, step))
                add("CPTester", "label_test_plan", *text);
        for (const PlanText* text : {&RunTexts::started, &RunTexts::planInfo})
            add("CPTester", "label_test_plan", text->pick(language));
        add("CPTester", "label_tp_back_time", RunTexts::countdownLabel(step.stepTime));
        return rows;
    }

    // Where another control of the window covers `widget`'s text, its name.
    static QString coveredBy(QWidget* root, QWidget* widget, const QRect& taken)
    {
        const QRect text(widget->mapTo(root, taken.topLeft()), taken.size());
        for (QWidget* other : ownWidgets(root)) {
            if (other == widget || !other->isVisibleTo(root) || other->isAncestorOf(widget)
                || widget->isAncestorOf(other))
                continue;
            QRect covering;
            if (qobject_cast<QAbstractButton*>(other) || qobject_cast<QAbstractSpinBox*>(other)
                || qobject_cast<QComboBox*>(other) || qobject_cast<QLineEdit*>(other)) {
                covering = other->rect();
            } else if (auto* label = qobject_cast<QLabel*>(other)) {
                if (label->text().isEmpty())
                    continue;
                covering = label->frameWidth() > 0 || label->autoFillBackground()
                               ? label->rect()
                               : labelPlacement(label, label->text()).taken;
            } else {
                continue;
            }
            covering = QRect(other->mapTo(root, covering.topLeft()), covering.size());
            if (covering.intersects(text))
                return other->objectName();
        }
        return QString();
    }

    // Brings the page that holds `widget` to the front of each tab or stack
    // above it, so its layout gives it the place it has when shown.
    static void bringIntoView(QWidget* widget)
    {
        for (QWidget* child = widget; child->parentWidget(); child = child->parentWidget())
            if (auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget()))
                stack->setCurrentWidget(child);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        prepareApplication();
        m_dir = std::make_unique<TempAppDir>();
        m_dir->addStandFiles();
        QVERIFY(QFile::copy(QStringLiteral(KORVANE_STYLE_SHEET), m_dir->filePath("style.css")));
        m_window = std::make_unique<MainWindow>();
        m_editor = new TestPlanEditCP(m_window->cptesterPanel()->testPlan());
        // The dialogs are shown as they open. The main window is not: the CP
        // tester lays itself out for the screen, and the offscreen screen
        // would give it the compact layout of a low one. Its panels are
        // polished as shown instead and laid out from the outermost layout in.
        for (const auto& entry : windows()) {
            QWidget* root = entry.second;
            if (root->isWindow()) {
                root->show();
                continue;
            }
            root->ensurePolished();
            layOut(root);
        }
        QCoreApplication::processEvents();
        boxes().clear();
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_dir.reset();
    }

    // The families the forms ask for are the ones measured, as the program
    // gets them: Tahoma from fonts-wine, registered at start-up; a family
    // the system lacks (Verdana, MS Gothic) is measured in the one the font
    // configuration gives in its place, as it is drawn.
    void designFontsAreMeasured()
    {
        const QStringList installed = QFontDatabase().families();
        QVERIFY(installed.contains(QStringLiteral("Tahoma")));
        int tahoma = 0;
        for (const auto& entry : windows())
            for (QWidget* widget : ownWidgets(entry.second)) {
                const QString asked = widget->font().family();
                if (!installed.contains(asked))
                    continue;
                tahoma += asked == QLatin1String("Tahoma");
                QVERIFY2(QFontInfo(widget->font()).family() == asked,
                         qPrintable(entry.first + "/" + widget->objectName() + ": " + asked));
            }
        QVERIFY(tahoma > 100);
    }

    void everyTextFits_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("text");
        int rows = 0;
        for (int language : {0, 1, 2}) {
            setLanguage(language);
            QSet<QString> seen;
            const auto addRow = [&](const QString& windowName, const QString& object, const QString& text) {
                const QString key = windowName + QLatin1Char('/') + object + QLatin1Char('/') + text;
                if (seen.contains(key))
                    return;
                seen.insert(key);
                const QString tag = QStringLiteral("%1 %2/%3 #%4").arg(language).arg(windowName, object).arg(++rows);
                QTest::newRow(qPrintable(tag)) << language << windowName << object << text;
            };
            for (const auto& entry : windows())
                for (QWidget* widget : ownWidgets(entry.second))
                    for (const QString& text : ownTexts(widget))
                        addRow(entry.first, widget->objectName(), text);
            for (const auto& row : runTimeTexts(language))
                addRow(std::get<0>(row), std::get<1>(row), std::get<2>(row));
        }
    }

    void everyTextFits()
    {
        QFETCH(int, language);
        QFETCH(QString, windowName);
        QFETCH(QString, object);
        QFETCH(QString, text);
        if (language != m_window->language())
            setLanguage(language);
        QWidget* root = window(windowName);
        QVERIFY(root);
        QWidget* widget = ownWidget(root, object);
        QVERIFY2(widget, qPrintable(object));
        if (root->isWindow())
            bringIntoView(widget);
        const std::optional<Placement> place = placement(widget, text);
        QVERIFY2(place, qPrintable(object + " shows no text"));
        const QFont& font = widget->font();
        QVERIFY2(place->fits(), qPrintable(QStringLiteral("needs %1 x %2, has %3 x %4 in %5 %6pt%7: %8")
                                               .arg(place->need.width())
                                               .arg(place->need.height())
                                               .arg(place->room.width())
                                               .arg(place->room.height())
                                               .arg(QFontInfo(font).family())
                                               .arg(font.pointSize())
                                               .arg(font.bold() ? " bold" : "")
                                               .arg(text)));
        const QString cover = coveredBy(root, widget, place->taken.intersected(widget->rect()));
        QVERIFY2(cover.isEmpty(), qPrintable(QStringLiteral("covered by %1: %2").arg(cover, text)));
    }

    // Every text the panel shows where it stands: what does not fit its
    // widget or lies under another control, one line each.
    static QStringList textFaults(QWidget* root)
    {
        QStringList faults;
        for (QWidget* widget : ownWidgets(root)) {
            if (!widget->isVisibleTo(root))
                continue;
            for (const QString& text : ownTexts(widget)) {
                const std::optional<Placement> place = placement(widget, text);
                if (!place)
                    continue;
                if (!place->fits())
                    faults << QStringLiteral("%1 needs %2 x %3, has %4 x %5: %6")
                                  .arg(widget->objectName())
                                  .arg(place->need.width())
                                  .arg(place->need.height())
                                  .arg(place->room.width())
                                  .arg(place->room.height())
                                  .arg(text);
                const QString cover = coveredBy(root, widget, place->taken.intersected(widget->rect()));
                if (!cover.isEmpty())
                    faults << QStringLiteral("%1 covered by %2: %3").arg(widget->objectName(), cover, text);
            }
        }
        return faults;
    }

    // Where each widget of the panel but those left out stands, by name;
    // hidden ones as hidden.
    static QStringList geometries(QWidget* root, const QStringList& leftOut = {})
    {
        QStringList places;
        for (QWidget* widget : ownWidgets(root)) {
            if (leftOut.contains(widget->objectName()))
                continue;
            const QRect r = widget->geometry();
            places << (widget->isVisibleTo(root) ? QStringLiteral("%1 %2,%3 %4x%5")
                                                       .arg(widget->objectName())
                                                       .arg(r.x())
                                                       .arg(r.y())
                                                       .arg(r.width())
                                                       .arg(r.height())
                                                 : widget->objectName() + QStringLiteral(" hidden"));
        }
        return places;
    }

    // On a screen too low for the normal layout the CP tester fits its HP
    // captions to their texts and puts the readings right after them. The
    // language the operator chooses later gets captions fitted to its own
    // texts: each fits, the readings stay clear of it, and the next run of
    // the layout finds nothing to change.
    void compactCaptionsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("chosen");
        const char* const names[] = {"English", "Russian", "Italian"};
        for (int start : {0, 1, 2})
            for (int chosen : {0, 1, 2})
                QTest::newRow(qPrintable(QStringLiteral("%1 to %2").arg(names[start], names[chosen])))
                    << start << chosen;
    }
    void compactCaptionsFollowTheLanguage()
    {
        QFETCH(int, start);
        QFETCH(int, chosen);
        const QSize lowScreen(1366, 768);
        m_dir->write("config.ini", QStringLiteral("[SETTING_FOR_ALL]\nLANGUAGE_SET=%1\n").arg(start).toLatin1());
        MainWindow w;
        QCOMPARE(w.language(), start);
        CPTester* cp = w.cptesterPanel();
        cp->ensurePolished();
        layOut(cp);
        // The first show lays the panel out for the screen.
        cp->layoutForScreen(lowScreen);
        QVERIFY(cp->gauge()->isHidden());
        // Only the captions and the readings after them follow their texts.
        const QStringList fitted{"label_angle_9", "hp_pressure_in", "label_angle_3", "hp_skvaj_in"};
        const QStringList started = geometries(cp, fitted);

        w.menuBar()->actions().at(1)->menu()->actions().at(4)->menu()->actions().at(chosen)->trigger();
        QCOMPARE(cp->languageCode(), chosen);
        const QStringList faults = textFaults(cp);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        for (const auto& [caption, reading] : {std::pair("label_angle_9", "hp_pressure_in"),
                                               std::pair("label_angle_3", "hp_skvaj_in")}) {
            auto* label = qobject_cast<QLabel*>(ownWidget(cp, QString::fromLatin1(caption)));
            const QRect text = labelPlacement(label, label->text()).taken;
            const QRect shown(label->mapToParent(text.topLeft()), text.size());
            const QRect value = ownWidget(cp, QString::fromLatin1(reading))->geometry();
            QVERIFY2(!shown.intersects(value) && value.left() > label->geometry().right(),
                     qPrintable(QStringLiteral("%1 at %2..%3, its text to %4, %5 from %6")
                                    .arg(caption)
                                    .arg(label->x())
                                    .arg(label->geometry().right())
                                    .arg(shown.right())
                                    .arg(reading)
                                    .arg(value.left())));
        }

        QCOMPARE(geometries(cp, fitted), started);
        const QStringList switched = geometries(cp);
        cp->layoutForScreen(lowScreen);
        QCOMPARE(geometries(cp), switched);
    }

    // The dial writes its four corner readings inside its picture, the
    // ruler its ten numbers inside its strip.
    void dialTextsStayOnTheDial()
    {
        Limb* limb = m_window->tnvdPanel()->limb();
        for (QLabel* painted : limb->findChildren<LimbLabel*>()) {
            for (int angle : {0, 358}) {
                static_cast<LimbLabel*>(painted)->setAngle(uint16_t(angle));
                TextRecorder recorder;
                painted->render(&recorder);
                QVERIFY(!recorder.drawn.isEmpty());
                for (const TextRecorder::Drawn& text : recorder.drawn) {
                    const QFontMetrics metrics(text.font, &recorder);
                    const QRect ink = metrics.tightBoundingRect(text.text);
                    const QRect at(QPoint(int(text.baseline.x()) + std::min(0, ink.left()),
                                          int(text.baseline.y()) + ink.top()),
                                   QSize(metrics.horizontalAdvance(text.text), ink.height()));
                    // The lowest reading stands on the dial's bottom edge.
                    QVERIFY2(painted->rect().adjusted(0, 0, 0, 1).contains(at),
                             qPrintable(QStringLiteral("%1 %2 at %3,%4 %5x%6 in %7x%8")
                                            .arg(painted->metaObject()->className(), text.text)
                                            .arg(at.x())
                                            .arg(at.y())
                                            .arg(at.width())
                                            .arg(at.height())
                                            .arg(painted->width())
                                            .arg(painted->height())));
                }
            }
        }
    }

    // The plan steps' table as the window has it.
    void planStepsTableSize()
    {
        QWidget* table = ownWidget(m_window->cptesterPanel(), QStringLiteral("tableWidget_tp_steps"));
        QVERIFY(table);
        QCOMPARE(table->geometry(), QRect(220, 120, 181, 431));
    }
};

KORVANE_TEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
