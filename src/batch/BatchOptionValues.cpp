#include "batch/BatchOptionValues.h"

#include "batch/BatchOptionTable.h"
#include "batch/BatchOptions.h"
#include "core/MessageText.h"
#include "core/PhotoSizes.h"
#include "core/TypedNumber.h"
#include "output/files/ImageFormats.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

// The papers --paper takes by name, in tenths of a millimetre, portrait.
struct Paper {
    const char *name;
    int width, height;
};

const Paper papers[] = {
    {"A3", 2970, 4200}, {"A4", 2100, 2970}, {"A5", 1480, 2100},     {"A6", 1050, 1480},
    {"B4", 2500, 3530}, {"B5", 1760, 2500}, {"Letter", 2159, 2794}, {"Legal", 2159, 3556},
};

// Reads a whole number, all of the text; command-line values are not typed into boxes, so a typo
// is an error rather than a 0. The range is the settings table's, checked by the caller.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Reads millimetres, with a sign where the setting takes one, as tenths (one decimal place kept).
std::optional<int> millimetres(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?\\d+(\\.\\d*)?\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return TypedNumber::readTenths(text);
}

std::optional<QList<double>> fractions(const QString &text, int count)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        return std::nullopt;
    QList<double> values;
    for (const QString &part : parts) {
        bool ok = false;
        values.append(part.trimmed().toDouble(&ok));
        if (!ok)
            return std::nullopt;
    }
    return values;
}

// Reads a font as "name,size[,flags]"; its size is checked against its range by the caller.
std::optional<FontSpec> font(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2 || parts.at(0).trimmed().isEmpty())
        return std::nullopt;
    FontSpec face;
    face.name = parts.at(0).trimmed();
    const auto size = wholeNumber(parts.at(1));
    if (!size)
        return std::nullopt;
    face.size = *size;
    for (const QString &flag : parts.mid(2)) {
        const QString f = flag.trimmed().toLower();
        if (f == QLatin1String("bold"))
            face.bold = 1;
        else if (f == QLatin1String("italic"))
            face.italic = 1;
        else if (f == QLatin1String("underline"))
            face.underline = 1;
        else if (f == QLatin1String("strikeout"))
            face.strikeOut = 1;
        else
            return std::nullopt;
    }
    return face;
}

// Splits a size into its two sides: "210x297", "25×35".
QStringList sides(const QString &value)
{
    return value.split(QRegularExpression(QStringLiteral("[xX×*]")));
}

// Reads one option's value at a time into the options; the first wrong value is kept, and later
// ones are still read (what they set no longer counts).
class ValueReader {
public:
    ValueReader(const QCommandLineParser &parser, BatchOptions &options)
        : m_parser(parser)
        , o(options)
    {}

    QString problem;

    void read(const BatchOption &option)
    {
        m_option = &option;
        m_value = m_parser.value(QLatin1String(option.name));
        PrintSettings &s = o.settings;
        const std::vector<const Setting *> &settings = option.settings;
        switch (option.reading) {
        case Reading::Switch:
        case Reading::Text:
            break;
        case Reading::Column: {
            int column = 0;
            if (take(wholeNumber(m_value), *settings[0], column))
                o.roles.*settings[0]->role = m_value;
            break;
        }
        case Reading::Columns: {
            const Setting &setting = *settings[0];
            const QStringList entries = ColumnRoles::captionEntries(m_value);
            bool taken = entries.size() <= setting.maxEntries || outOfRange(setting);
            int column = 0;
            for (const QString &entry : entries)
                taken = taken && (entry.isEmpty() || take(wholeNumber(entry), setting, column));
            if (taken)
                o.roles.*setting.role = m_value;
            break;
        }
        case Reading::Paper: {
            const Paper *known = std::find_if(std::begin(papers), std::end(papers), [&](const Paper &p) {
                return m_value.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0;
            });
            const QStringList given = sides(m_value);
            if (known != std::end(papers)) {
                s.*settings[0]->number = known->width;
                s.*settings[1]->number = known->height;
            } else if (given.size() != 2) {
                badValue();
            } else {
                take(millimetres(given.at(0)), *settings[0], s.*settings[0]->number)
                    && take(millimetres(given.at(1)), *settings[1], s.*settings[1]->number);
            }
            break;
        }
        case Reading::Millimetres: {
            const QStringList parts = settings.size() == 1 ? QStringList{m_value}
                                                           : m_value.split(QLatin1Char(','));
            if (parts.size() != qsizetype(settings.size())) {
                badValue();
                break;
            }
            for (size_t k = 0; k < settings.size(); ++k)
                if (!take(millimetres(parts.at(qsizetype(k))), *settings[k], s.*settings[k]->number))
                    break;
            break;
        }
        case Reading::Grid: {
            const QStringList parts = sides(m_value);
            if (parts.size() != 2)
                badValue();
            else
                take(wholeNumber(parts.at(0)), *settings[0], s.*settings[0]->number)
                    && take(wholeNumber(parts.at(1)), *settings[1], s.*settings[1]->number);
            break;
        }
        case Reading::Number:
            // The one number the record does not hold is the run's own: how long it waits for a
            // full printer queue.
            take(wholeNumber(m_value), *settings[0],
                 settings[0]->number ? s.*settings[0]->number : o.waitSeconds);
            break;
        case Reading::PhotoSize:
            photoSize(settings);
            break;
        case Reading::Font: {
            const auto f = font(m_value);
            const Setting &setting = *settings[0];
            if (!f)
                badValue();
            else if (!setting.within(f->size))
                outOfRange(setting);
            else
                s.*setting.font = *f;
            break;
        }
        case Reading::Format: {
            const QString value = m_value.toLower();
            const ImageFormat *named = ImageFormats::named(value, true);
            if (value == QLatin1String("pdf"))
                o.output = BatchOptions::Output::Pdf;
            else if (!named)
                badValue();
            else
                s.*settings[0]->number = named->number;
            break;
        }
        case Reading::Area: {
            const auto v = fractions(m_value, 4);
            const Setting &setting = *settings[0];
            if (!v)
                badValue();
            else if (!std::all_of(v->begin(), v->end(), [&](double x) { return setting.within(x); }))
                outOfRange(setting);
            else
                s.*setting.area = {float(v->at(0)), float(v->at(1)), float(v->at(2)), float(v->at(3))};
            (setting.area == &PrintSettings::photoArea ? o.photoAreaGiven
                                                       : o.textAreaGiven) = problem.isEmpty();
            break;
        }
        }
    }

private:
    // Tells a value of the wrong form, with what the option takes.
    bool badValue()
    {
        if (problem.isEmpty())
            problem = QStringLiteral("选项 --%1 的值“%2”不对：%3")
                          .arg(QLatin1String(m_option->name), MessageText::shortened(m_value),
                               helpText(*m_option));
        return false;
    }

    // Tells a value beyond its setting's range, with the range as the settings window tells it.
    bool outOfRange(const Setting &setting)
    {
        if (problem.isEmpty())
            problem = QStringLiteral("选项 --%1 的值“%2”不对：“%3”%4。")
                          .arg(QLatin1String(m_option->name), MessageText::shortened(m_value),
                               setting.displayName(), setting.rangeText());
        return false;
    }

    // Takes one number of the value into `field`, checking its form, then its setting's range,
    // read as the settings window reads it (fewer than no rows are no rows).
    bool take(const std::optional<int> &value, const Setting &setting, int &field)
    {
        if (!value)
            return badValue();
        const int taken = setting.lowerTakenAsMinimum ? std::max(setting.minimum, *value) : *value;
        if (!setting.within(taken))
            return outOfRange(setting);
        field = taken;
        return true;
    }

    void photoSize(const std::vector<const Setting *> &settings)
    {
        PrintSettings &s = o.settings;
        const QStringList given = sides(m_value);
        if (const PhotoSize *preset = PhotoSizes::named(m_value)) {
            s.*settings[0]->number = preset->width;
            s.*settings[1]->number = preset->height;
        } else if (given.size() != 2) {
            badValue();
        } else {
            int width = 0, height = 0;
            if (take(millimetres(given.at(0)), *settings[0], width)
                && take(millimetres(given.at(1)), *settings[1], height)) {
                if (width <= 0 || height <= 0)
                    badValue();
                s.*settings[0]->number = width;
                s.*settings[1]->number = height;
            }
        }
        o.photoAreaGiven = o.textAreaGiven = false; // the card of the size, laid out for the list
    }

    const QCommandLineParser &m_parser;
    BatchOptions &o;
    const BatchOption *m_option = nullptr;
    QString m_value;
};

} // namespace

QString paperName(int width, int height)
{
    for (const Paper &p : papers)
        if (p.width == width && p.height == height)
            return QLatin1String(p.name);
    return QStringLiteral("%1x%2").arg(TypedNumber::tenthsText(width), TypedNumber::tenthsText(height));
}

QString paperNames()
{
    QStringList names;
    for (const Paper &p : papers)
        names << QLatin1String(p.name);
    return names.join(QLatin1Char(' '));
}

QString readValues(const QCommandLineParser &parser, BatchOptions &options)
{
    // Switches and texts are the parse flow's to take.
    std::vector<const BatchOption *> given;
    for (const BatchOption &option : batchOptions())
        if (option.reading > Reading::Text && parser.isSet(QLatin1String(option.name)))
            given.push_back(&option);
    std::stable_sort(given.begin(), given.end(),
                     [](const BatchOption *a, const BatchOption *b) { return a->reading < b->reading; });
    ValueReader reader(parser, options);
    for (const BatchOption *option : given)
        reader.read(*option);
    return reader.problem;
}
