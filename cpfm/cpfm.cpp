#include "cpfm/cpfm.h"
#include "ui_cpfm.h"

#include "base/windowtexts.h"
#include "base/log.h"
#include "base/messagebox.h"
#include "cpfm/cpfmsettings.h"
#include "link/connection.h"
#include "link/deviceconfig.h"

#include <QPen>
#include <QThread>
#include <QTimer>
#include <qcustomplot.h>

using namespace cpfm;

namespace {

// The meter wants a moment between two exchanges.

// The captions the language switch sets; the link buttons, the headings and
// the value labels keep the form's texts.
const CaptionRow kCaptions[] = {
    {"label", {"Flow [L/h]:", "Поток [л/ч]:", "Flusso [L/h]:"}},
    {"label_4", {"Flow [L/h]:", "Поток [л/ч]:", "Flusso [L/h]:"}},
    {"label_2", {"Avg Flow [L/h]:", "Ср. поток [л/ч]:", "Portata media [L/h]:"}},
    {"label_5", {"Avg Flow [L/h]:", "Ср. поток [л/ч]:", "Portata media [L/h]:"}},
    {"label_8", {"Flow [L/min]:", "Поток [л/мин]:", "Flusso [L/min]:"}},
    {"label_10", {"Flow [L/min]:", "Поток [л/мин]:", "Flusso [L/min]:"}},
    {"label_7", {"Avg Flow [L/min]:", "Ср. поток [л/мин]:", "Portata media\n[L/min]:"}},
    {"label_9", {"Avg Flow [L/min]:", "Ср. поток [л/мин]:", "Portata media\n[L/min]:"}},
    {"label_3", {"Temperature [C]:", "Температура [C]:", "Temperatura [C]:"}},
    {"label_6", {"Temperature [C]:", "Температура [C]:", "Temperatura [C]:"}},
    {"fl1_resetButton", {"Reset AVG flow", "Сброс среднего значения", "Ripristina il flusso medio"}},
    {"fl2_resetButton", {"Reset AVG flow", "Сброс среднего значения", "Ripristina il flusso medio"}},
};

// The box of a calibration command that finds no words of the meter.
const LanguageText kNotConnectedTitle{"Calibrations", "Калибровки", "Calibrazione"};
const LanguageText kNotConnectedText{"Can't read data, please plug in device",
                                     "Устройство не подключено, не могу считать калибровки",
                                     "Non posso leggere i dati, per favore collegare dispositivo"};

QPen flowPen(Qt::GlobalColor colour)
{
    return QPen(QBrush(colour), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

CPFm::CPFm(QWidget* parent)
    : DevicePanel(parent, disconnectPeriodMs)
    , ui(new Ui::CPFm)
{
    ui->setupUi(this);

    connect(exchangeTimer(), &QTimer::timeout, this, &CPFm::RxTxHandler);
    setExchangePeriod(exchangePeriodMs);
    // The bench panel has read "./config.ini" into the shared record by now.
    setLinkCheckPeriod(sharedDeviceConfig().connectCheckTimeout);
    setLinkButtons(ui->buttConnect, ui->buttConnect_2, ui->buttConnect_3);
    connect(ui->fl1_resetButton, &QPushButton::clicked, this, &CPFm::resetMiddleVal);
    connect(ui->fl2_resetButton, &QPushButton::clicked, this, &CPFm::resetMiddleVal);

    // The interface and port come from the group TNVD of "./config.ini".
    auto* link = new Connection(this, vendorId, productId, linkDeviceIndex);
    setConnection(link);
    sharedDeviceConfig().cpfmInterface = link->interfaceName();
    logLine(QString());
    logLine(QStringLiteral("fm connetion type = ") + link->interfaceName());
    logLine(QString());

    m_request.command = 0;
    m_settings = new CPFmSettings(this);

    tryConnect();

    ui->label_14->hide();
}

CPFm::~CPFm()
{
    CPFm::saveSettingsGroup();
    delete ui;
}

// The calibration the meter reported or the operator set last, for the next
// start.
void CPFm::saveSettingsGroup()
{
    m_settings->saveSettings(QStringLiteral("./config.ini"));
}

QString CPFm::deviceName()
{
    return QStringLiteral("CPFm");
}

void CPFm::announceComPorts()
{
    // Only the test bench announces ports.
}

// ---- exchange ------------------------------------------------------------

void CPFm::RxTxHandler()
{
    QThread::msleep(pauseBeforeExchangeMs);
    runExchangeGuarded([this] { exchange(); });
}

void CPFm::exchange()
{
    // Judged by the interface name, which a port the bench announces leaves
    // as it was: a meter chosen on USB and moved onto that port is reopened
    // after a failed exchange, as on USB.
    const bool reconnectOnFailure = connection()->interfaceName().contains(QStringLiteral("USB"));
    sendRequest();
    if (readStatus() == CPFmReply::Taken) {
        refreshView(dataValid);
        return;
    }
    // A link chosen as serial just tries again at the next tick.
    if (!reconnectOnFailure)
        return;
    reconnectAfterFailedExchange();
    logLine(deviceName() + QStringLiteral("[ERR] R_CONNECT!!"));
}

void CPFm::sendRequest()
{
    connection()->send(m_request.encode());
}

int CPFm::readStatus()
{
    const uint8_t* data = nullptr;
    uint16_t count = 0;
    connection()->receive(data, count);
    return takeStatus(data, count);
}

int CPFm::takeStatus(const uint8_t* data, uint16_t count)
{
    Connection* link = connection();
    // Checked and copied out of the link's buffer before anything can run:
    // a partner's echo may close and reopen the link, and the buffer with it.
    CPFmReply reply = CPFmReply::check(data, count, link->isSerialLinkOpen(), kCPFmSerialLength);
    switch (reply.result) {
    case CPFmReply::Taken:
        // Only a block that passed every check replaces the held one.
        m_status = *reply.status;
        m_statusSinceConnect = true;
        dataValid = true;
        break;
    case CPFmReply::NoData:
        logLine(deviceName() + QStringLiteral("[ERR] data  read"));
        break;
    case CPFmReply::WrongLength:
        logLine(deviceName() + QStringLiteral("[ERR] indata len"));
        break;
    case CPFmReply::BadCheckByte:
        logLine(deviceName() + QStringLiteral("[ERR] USB packet CRC"));
        break;
    default:
        break;
    }
    return reply.result;
}

void CPFm::refreshView(bool)
{
    const auto [mean1, mean2] = updateAverages();

    const uint32_t flow1 = m_status.flow1();
    const FlowTexts texts1 = flowTexts(flow1, mean1);
    showChannel({ui->fl1_flow_in, ui->fl1_flow_in_2, ui->fl1_middleflow_in, ui->fl1_middleflow_in_2,
                 ui->fl1_temperat_in},
                texts1, m_status.temperature1);
    emit fl1_flow(texts1.perHour);
    emit fl1_middleflow_in(texts1.meanPerHour);

    const FlowTexts texts2 = flowTexts(m_status.flow2, mean2);
    showChannel({ui->fl2_flow_in, ui->fl2_flow_in_2, ui->fl2_middleflow_in, ui->fl2_middleflow_in_2,
                 ui->fl2_temperat_in},
                texts2, m_status.temperature2);
    emit fl2_flow(texts2.perHour);
    emit fl2_middleflow_in(texts2.meanPerHour);

    plotFlows(litresPerHour(flow1), litresPerHour(m_status.flow2));

    if (m_status.acknowledgement == 1)
        m_request.command = 0;
    // May make the partners ask us to reconnect, inside this very call.
    reportConnectedAtStart();
}

void CPFm::showChannel(const ChannelLabels& labels, const FlowTexts& texts, int16_t temperature)
{
    labels.perHour->setText(texts.perHour);
    labels.perMinute->setText(texts.perMinute);
    labels.meanPerHour->setText(texts.meanPerHour);
    labels.meanPerMinute->setText(texts.meanPerMinute);
    labels.temperature->setText(readingText(degreesCelsius(temperature)));
}

std::pair<uint64_t, uint64_t> CPFm::updateAverages()
{
    // Flow 1 from the sensor active now: a switch mixes both in one average.
    return {m_history1.add(m_status.flow1()), m_history2.add(m_status.flow2)};
}

void CPFm::resetMiddleVal()
{
    m_history1.clear();
    m_history2.clear();
}

void CPFm::plotFlows(double flow1, double flow2)
{
    m_series.add(flow1, flow2);
    QCustomPlot* plot = ui->widget;
    plot->clearGraphs();
    QCPGraph* graph1 = plot->addGraph();
    graph1->setData(m_series.x1(), m_series.y1(), true);
    graph1->setPen(flowPen(Qt::darkGreen));
    QCPGraph* graph2 = plot->addGraph();
    graph2->setData(m_series.x2(), m_series.y2(), true);
    graph2->setPen(flowPen(Qt::darkYellow));
    plot->xAxis->setLabel(QStringLiteral("Step"));
    plot->yAxis->setLabel(QStringLiteral("Flow"));
    plot->xAxis->setRange(m_series.lower(), m_series.upper());
    plot->yAxis->setRange(m_series.bottom(), m_series.top());
    plot->replot();
}

// ---- calibration ------------------------------------------------------------

void CPFm::openCalibrations(bool)
{
    // Without a block of this connection the held words may be zeros or
    // another meter's: nothing of them may reach the dialog, nor the meter.
    if (!isConnected() || !m_statusSinceConnect) {
        showNotConnected();
        return;
    }
    // Copied now: blocks keep arriving while the dialog is open.
    const CPFmCalibration reported = m_status.calibration;
    std::copy(reported.begin(), reported.end(), m_settings->settingsRecord());
    m_settings->loadSettings(QString());
    m_settings->setModal(true);
    m_settings->exec();
    // The record holds each word as the meter reported it, but for those
    // the operator set.
    requestCalibrationWrite(m_settings->record());
    announceComPorts();
}

void CPFm::showNotConnected()
{
    if (!isKnownLanguage(m_language))
        return;
    msg::information(nullptr, kNotConnectedTitle.pick(m_language), kNotConnectedText.pick(m_language));
}

// ---- window ---------------------------------------------------------------------

void CPFm::setLanguage(int language)
{
    m_settings->setLanguage(language);
    m_language = language;
    applyCaptions(this, kCaptions, language);
}

void CPFm::resizeEvent(QResizeEvent* event)
{
    DevicePanel::resizeEvent(event);
    const PanelLayout layout = panelLayout(size(), ui->buttConnect->geometry(), ui->frame_flows->width());
    ui->widget->setGeometry(layout.plot);
    ui->frame_flows->setGeometry(layout.flows);
    for (QFrame* frame : {ui->frame_flow1, ui->frame_flow2})
        frame->resize(frame->width(), layout.flowFrameHeight);
}

void CPFm::requestCalibrationWrite(const CPFmCalibration& values)
{
    m_request.calibration = values;
    m_request.command = 1;
}

// ---- link state ------------------------------------------------------------

void CPFm::onConnected()
{
    resetMiddleVal();
    m_statusSinceConnect = false;
}

void CPFm::onDisconnected()
{
    m_statusSinceConnect = false;
}

void CPFm::onLinkLost()
{
    showNoReadings();
}

void CPFm::showNoReadings()
{
    // The form's own text for a label that has had no reading yet.
    const QString none = QStringLiteral("----");
    for (QLabel* label : {ui->fl1_flow_in, ui->fl1_flow_in_2, ui->fl1_middleflow_in, ui->fl1_middleflow_in_2,
                          ui->fl1_temperat_in, ui->fl2_flow_in, ui->fl2_flow_in_2, ui->fl2_middleflow_in,
                          ui->fl2_middleflow_in_2, ui->fl2_temperat_in})
        label->setText(none);
}

void CPFm::tnvd_con_state(int code)
{
    handlePartnerCode(partnerButton2(), code, LinkCode::Partner2On, LinkCode::Partner2Off);
}

void CPFm::cptester_con_state(int code)
{
    handlePartnerCode(partnerButton3(), code, LinkCode::Partner3On, LinkCode::Partner3Off);
}

void CPFm::setTnvdButtonVisible(bool visible)
{
    partnerButton2()->setVisible(visible);
}

void CPFm::setCpTesterButtonVisible(bool visible)
{
    partnerButton3()->setVisible(visible);
}

void CPFm::changed_com_cp_fm_nums(const QString& port)
{
    logLine(QStringLiteral("CPFM COM ") + port);
    Connection* link = connection();
    link->setComPortCpFm(port);
    link->setInterfaceType(1);
    if (tryConnect())
        return;
    // openLink() closed the link that was polling: stop ticking on nothing
    // and let the partners hear that the link is down.
    if (exchangeTimer()->isActive())
        disconnectLink();
}
