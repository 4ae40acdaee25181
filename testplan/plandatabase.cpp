#include "testplan/plandatabase.h"

#include <QFile>
#include <cstring>

const char* const kInjectorDatabaseName = "injectors_bosch.csv";
const char* const kPlanDatabaseName = "testplans_bosch.csv";

namespace {

// Length of a line up to its first zero byte and without its line end.
int cleanLength(const char* data, int length)
{
    const void* zero = memchr(data, '\0', static_cast<size_t>(length));
    if (zero)
        length = static_cast<int>(static_cast<const char*>(zero) - data);
    while (length > 0 && (data[length - 1] == '\r' || data[length - 1] == '\n'))
        --length;
    return length;
}

// Calls `visit(data, length)` for each line of `bytes` without its line feed.
template <class Visit>
void forEachLine(const QByteArray& bytes, Visit visit)
{
    const char* data = bytes.constData();
    const int size = bytes.size();
    int start = 0;
    while (start < size) {
        const void* feed = memchr(data + start, '\n', static_cast<size_t>(size - start));
        const int end = feed ? static_cast<int>(static_cast<const char*>(feed) - data) : size;
        visit(data + start, end - start);
        start = end + 1;
    }
}

// The injector ids of a plan row (its field 1), without splitting the rest
// of the row: most rows of a large database belong to other injectors.
QString idsField(const char* data, int length)
{
    const char* first = static_cast<const char*>(memchr(data, ',', static_cast<size_t>(length)));
    if (!first)
        return QString();
    const char* begin = first + 1;
    const int rest = length - static_cast<int>(begin - data);
    const char* second = static_cast<const char*>(memchr(begin, ',', static_cast<size_t>(rest)));
    const int fieldLength = second ? static_cast<int>(second - begin) : rest;
    return QString::fromUtf8(begin, fieldLength);
}

// The whole file as bytes, read into memory. Never mapped: another program
// shortening the file during a take would end Korvane with a bus error.
class FileBytes {
public:
    explicit FileBytes(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        m_opened = true;
        m_bytes = file.readAll();
    }
    bool opened() const { return m_opened; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    bool m_opened = false;
};

} // namespace

QStringList PlanDatabase::splitLine(const char* data, int length)
{
    return QString::fromUtf8(data, cleanLength(data, length)).split(QLatin1Char(','), Qt::KeepEmptyParts);
}

DatabaseRows PlanDatabase::parse(const QByteArray& bytes)
{
    DatabaseRows result;
    forEachLine(bytes, [&result](const char* data, int length) {
        const bool header = result.lineCount == 0;
        ++result.lineCount;
        const QStringList fields = splitLine(data, length);
        result.maxFields = qMax(result.maxFields, fields.size());
        if (header)
            return;
        if (fields.size() == 1 && fields.first().isEmpty())
            return;   // a blank line is no injector and no step
        result.rows.append(fields);
    });
    return result;
}

std::optional<DatabaseRows> PlanDatabase::read(const QString& path)
{
    const FileBytes file(path);
    if (!file.opened())
        return std::nullopt;
    return parse(file.bytes());
}

TakenPlan PlanDatabase::assemble(const TestPlanStep& injector, const QByteArray& planDatabase)
{
    const QString id = stepField(injector, InjectorField::id);
    TestPlanSteps steps;
    QString swap;
    QString reverse;
    bool header = true;
    forEachLine(planDatabase, [&](const char* data, int length) {
        if (header) {
            header = false;
            return;
        }
        const int clean = cleanLength(data, length);
        if (clean == 0 || !idsField(data, clean).contains(id))
            return;
        const TestPlanStep row = splitLine(data, clean);
        steps.append(row);
        if (swap.isEmpty())
            swap = stepField(row, PlanField::swapPressure);
        if (reverse.isEmpty())
            reverse = stepField(row, PlanField::reversePressure);
    });
    const TestPlanInfo info = databasePlanInfo(stepField(injector, InjectorField::partNumber),
                                               stepField(injector, InjectorField::testType),
                                               steps.size(), swap, reverse);
    return TakenPlan{steps, info};
}

DatabasePlan PlanDatabase::assemble(const TestPlanStep& injector, const QString& path)
{
    const FileBytes file(path);
    DatabasePlan result;
    result.opened = file.opened();
    result.plan = assemble(injector, file.opened() ? file.bytes() : QByteArray());
    return result;
}
