/*
 * Turns template XML into a TReportTemplate, or into an error text when an element, attribute or
 * value breaks the format. LoadFile reads the bytes under a size cap and passes them to LoadData,
 * which runs a one-use Parser. The parser moves forward through a single stream reader: the read
 * functions take an element's attributes first, then its content, and end on its closing tag, so
 * the caller's loop continues with the next sibling. A broken rule throws ParseError from fail(),
 * and LoadData turns it into the message. Malformed XML only ends the loops, and Run reports it
 * afterwards.
 */
#include "ttemplateloader.h"

#include "wholefile.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Quorvel::Report {

namespace {

constexpr qint64 MaxTemplateBytes = 8 * 1024 * 1024;
// A form is one page of a few dozen objects; the limits keep a hostile file
// from costing more than a moment to load and to draw.
constexpr qsizetype MaxTemplatePages = 100;
// Counted over all pages together, not for each page.
constexpr qsizetype MaxTemplateObjects = 5000;

class ParseError
{
public:
    QString Text;
};

// Serves one document: the reader's position, the names seen and the object count carry over from
// page to page and are never reset.
class Parser
{
public:
    explicit Parser(const QByteArray &xml) : xml_(xml) {}

    // The root's start tag hands over to readReport, which consumes everything up to the closing
    // tag; the loop itself sees only what stands around the root.
    TReportTemplate Run()
    {
        TReportTemplate result;
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            // A document type comes before the root, so a file that declares its own entities is
            // refused before its content is read.
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
                fail(QStringLiteral("document type declarations and entities are not allowed"));
            if (token == QXmlStreamReader::StartElement) {
                if (xml_.name() != u"report")
                    fail(QStringLiteral("the root element must be <report>, not <%1>").arg(xml_.name()));
                readReport(result);
            }
        }
        // The nested loops stop quietly at malformed or cut-off XML, so the reader's error must be
        // checked here, and before the page count, which would otherwise hide the real cause.
        if (xml_.hasError())
            fail(xml_.errorString());
        if (result.Pages.isEmpty())
            fail(QStringLiteral("the template has no <page>"));
        return result;
    }

private:
    // Since it never returns, flag() and lineStyle() can end with it instead of a value.
    [[noreturn]] void fail(const QString &text)
    {
        throw ParseError{QStringLiteral("line %1: %2").arg(xml_.lineNumber()).arg(text)};
    }

    // Must run while the reader is on the start tag. The list decides what an element accepts,
    // even where a shared helper would read more: readGeometry looks for 'rotate', but a rect or
    // picture that has it is refused here, since DrawObject does not turn those.
    void checkAttributes(std::initializer_list<const char *> allowed)
    {
        for (const QXmlStreamAttribute &attribute : xml_.attributes()) {
            bool known = false;
            for (const char *name : allowed)
                known = known || attribute.name() == QLatin1String(name);
            if (!known)
                fail(QStringLiteral("unknown attribute '%1' on <%2>").arg(attribute.name(), xml_.name()));
        }
    }

    // The fallback stands in only for a missing attribute; one that is present but empty gives an
    // empty string.
    QString text(const char *name, const QString &fallback = QString())
    {
        const QXmlStreamAttributes a = xml_.attributes();
        return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : fallback;
    }

    // A missing attribute gives the fallback unless it is required; an empty one is an error.
    // Decimals take a point whatever the system's locale: "0.5" is read, "0,5" is refused.
    double number(const char *name, double fallback, bool required = false)
    {
        const QXmlStreamAttributes a = xml_.attributes();
        if (!a.hasAttribute(QLatin1String(name))) {
            if (required)
                fail(QStringLiteral("<%1> needs the attribute '%2'").arg(xml_.name(), QLatin1String(name)));
            return fallback;
        }
        bool ok = false;
        const double value = a.value(QLatin1String(name)).toDouble(&ok);
        if (!ok || !qIsFinite(value) || value < -10000 || value > 10000)
            fail(QStringLiteral("'%1' is not a number of millimetres or points: \"%2\"")
                     .arg(QLatin1String(name), a.value(QLatin1String(name))));
        return value;
    }

    // An empty value counts as missing. Spelling is exact, so "Yes" is an error.
    bool flag(const char *name, bool fallback)
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        if (value == u"yes" || value == u"true" || value == u"1")
            return true;
        if (value == u"no" || value == u"false" || value == u"0")
            return false;
        fail(QStringLiteral("'%1' must be yes or no, not \"%2\"").arg(QLatin1String(name), value));
    }

    // "none" gives an invalid QColor, which is how an object without a fill is marked: the
    // renderer fills only when the colour is valid.
    QColor colour(const char *name, const QColor &fallback)
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        if (value == u"none")
            return QColor();
        const QColor result = QColor::fromString(value);
        if (!result.isValid())
            fail(QStringLiteral("'%1' is not a colour: \"%2\"").arg(QLatin1String(name), value));
        return result;
    }

    TLineStyle lineStyle(const char *name, TLineStyle fallback)
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        if (value == u"solid")
            return TLineStyle::Solid;
        if (value == u"dash")
            return TLineStyle::Dash;
        if (value == u"dot")
            return TLineStyle::Dot;
        fail(QStringLiteral("'%1' must be solid, dash or dot, not \"%2\"").arg(QLatin1String(name), value));
    }

    void readReport(TReportTemplate &result)
    {
        checkAttributes({"title", "version"});
        result.Title = text("title");
        const QString version = text("version", QStringLiteral("1"));
        if (version != u"1")
            fail(QStringLiteral("template format version %1 is not supported").arg(version));
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"page")
                fail(QStringLiteral("<report> holds only <page> elements, not <%1>").arg(xml_.name()));
            // Checked before the page is read, so page 101 stops the load without being parsed.
            if (result.Pages.size() == MaxTemplatePages)
                fail(QStringLiteral("the template has more than %1 pages").arg(MaxTemplatePages));
            result.Pages << readPage();
        }
    }

    TReportPage readPage()
    {
        checkAttributes({"width", "height", "margin-left", "margin-top", "margin-right", "margin-bottom"});
        TReportPage page;
        page.Size = QSizeF(number("width", 210), number("height", 297));
        // The lower limit also keeps TReportPrinter::Print, which divides by the page's width and
        // height, away from zero.
        if (page.Size.width() < 20 || page.Size.height() < 20)
            fail(QStringLiteral("the page is too small"));
        page.Margins = QMarginsF(number("margin-left", 10), number("margin-top", 10), number("margin-right", 10),
                                 number("margin-bottom", 10));
        if (page.PrintableArea().width() <= 0 || page.PrintableArea().height() <= 0)
            fail(QStringLiteral("the margins leave no room on the page"));
        while (xml_.readNextStartElement()) {
            const QString kind = xml_.name().toString();
            TReportObject object;
            if (kind == u"text")
                readText(object);
            else if (kind == u"barcode")
                readBarcode(object);
            else if (kind == u"picture")
                readPicture(object);
            else if (kind == u"line")
                readLine(object);
            else if (kind == u"rect")
                readRect(object);
            else
                fail(QStringLiteral("unknown object kind <%1>").arg(kind));
            if (++objects_ > MaxTemplateObjects)
                fail(QStringLiteral("the template has more than %1 objects").arg(MaxTemplateObjects));
            // Unnamed objects may repeat. Names are compared across all pages, which lets
            // TReportTemplate::Find stop at the first match.
            if (!object.Name.isEmpty()) {
                if (names_.contains(object.Name))
                    fail(QStringLiteral("the object name \"%1\" is used twice").arg(object.Name));
                names_.insert(object.Name);
            }
            page.Objects << object;
        }
        return page;
    }

    // Shared by the box-shaped objects. Position and size are required, in millimetres from the
    // corner of the printable area. Zero width or height is refused, which is why lines do not
    // come through here.
    void readGeometry(TReportObject &object)
    {
        object.Name = text("name");
        object.Rect = QRectF(number("x", 0, true), number("y", 0, true), number("w", 0, true), number("h", 0, true));
        if (object.Rect.width() <= 0 || object.Rect.height() <= 0)
            fail(QStringLiteral("<%1> needs a positive width and height").arg(xml_.name()));
        object.Visible = flag("visible", true);
        const int rotation = int(number("rotate", 0));
        if (rotation != 0 && rotation != 90 && rotation != 270)
            fail(QStringLiteral("'rotate' must be 0, 90 or 270"));
        object.Rotation = rotation;
    }

    void readFont(TReportObject &object, double defaultSize)
    {
        object.Font.Family = text("font", object.Font.Family);
        object.Font.Size = number("size", defaultSize);
        if (object.Font.Size < 1 || object.Font.Size > 200)
            fail(QStringLiteral("font size %1 is out of range").arg(object.Font.Size));
        object.Font.Bold = flag("bold", false);
        object.Font.Italic = flag("italic", false);
        object.Font.Underline = flag("underline", false);
        object.Color = colour("color", Qt::black);
    }

    void readFrame(TReportObject &object)
    {
        // Sides add up: "left, top" is split at the comma, trimmed, and sets both bits. "none"
        // adds nothing and does not clear the others, so "none,left" is a left frame.
        const QString frame = text("frame", QStringLiteral("none"));
        object.FrameSides = FrameNone;
        for (const QString &side : frame.split(u',', Qt::SkipEmptyParts)) {
            const QString s = side.trimmed();
            if (s == u"all")
                object.FrameSides |= FrameAll;
            else if (s == u"left")
                object.FrameSides |= FrameLeft;
            else if (s == u"top")
                object.FrameSides |= FrameTop;
            else if (s == u"right")
                object.FrameSides |= FrameRight;
            else if (s == u"bottom")
                object.FrameSides |= FrameBottom;
            else if (s != u"none")
                fail(QStringLiteral("'frame' lists sides (all, left, top, right, bottom), not \"%1\"").arg(s));
        }
        object.FrameWidth = number("frame-width", 0.25);
        object.FrameColor = colour("frame-color", Qt::black);
        object.FrameStyle = lineStyle("frame-style", TLineStyle::Solid);
        object.Fill = colour("fill", QColor());
    }

    // Every attribute has to be taken before readPlainContent, which moves the reader off the
    // start tag and its attributes.
    void readText(TReportObject &object)
    {
        checkAttributes({"name", "x", "y", "w", "h", "visible", "rotate", "font", "size", "bold", "italic",
                         "underline", "color", "fill", "align", "valign", "wrap", "frame", "frame-width",
                         "frame-color", "frame-style", "padding", "editable"});
        object.Kind = TObjectKind::Text;
        readGeometry(object);
        readFont(object, 10);
        readFrame(object);
        object.Padding = number("padding", 0.5);
        object.WordWrap = flag("wrap", false);
        object.Editable = flag("editable", false);
        Qt::Alignment horizontal = Qt::AlignLeft;
        const QString align = text("align", QStringLiteral("left"));
        if (align == u"center")
            horizontal = Qt::AlignHCenter;
        else if (align == u"right")
            horizontal = Qt::AlignRight;
        else if (align == u"justify")
            horizontal = Qt::AlignJustify;
        else if (align != u"left")
            fail(QStringLiteral("'align' must be left, center, right or justify"));
        Qt::Alignment vertical = Qt::AlignTop;
        const QString valign = text("valign", QStringLiteral("top"));
        if (valign == u"middle")
            vertical = Qt::AlignVCenter;
        else if (valign == u"bottom")
            vertical = Qt::AlignBottom;
        else if (valign != u"top")
            fail(QStringLiteral("'valign' must be top, middle or bottom"));
        object.Alignment = horizontal | vertical;
        object.Text = readPlainContent();
    }

    void readBarcode(TReportObject &object)
    {
        checkAttributes({"name", "x", "y", "w", "h", "visible", "rotate", "type", "checksum", "show-text", "font",
                         "size", "color"});
        object.Kind = TObjectKind::Barcode;
        readGeometry(object);
        readFont(object, 8);
        object.BarcodeType = text("type", QStringLiteral("code128b"));
        if (object.BarcodeType != u"code128b")
            fail(QStringLiteral("barcode type \"%1\" is not supported (code128b)").arg(object.BarcodeType));
        object.CheckSum = flag("checksum", false);
        object.ShowText = flag("show-text", true);
        object.SetBarcodeText(readPlainContent());
    }

    // Takes end points instead of a box, since a level line has a height of 0 that readGeometry
    // would refuse. From (50, 10) to (20, 40) the stored width is -30.
    void readLine(TReportObject &object)
    {
        checkAttributes({"name", "x1", "y1", "x2", "y2", "visible", "width", "style", "color"});
        object.Kind = TObjectKind::Line;
        object.Name = text("name");
        const QPointF from(number("x1", 0, true), number("y1", 0, true));
        const QPointF to(number("x2", 0, true), number("y2", 0, true));
        object.Rect = QRectF(from, to); // not normalised: direction matters
        object.Visible = flag("visible", true);
        object.LineWidth = number("width", 0.25);
        object.LineStyle = lineStyle("style", TLineStyle::Solid);
        object.Color = colour("color", Qt::black);
        // Besides refusing child elements, this call moves the reader to the closing tag, which
        // readPage's loop needs. Plain text inside is skipped.
        if (xml_.readNextStartElement())
            fail(QStringLiteral("<line> has no content"));
    }

    void readRect(TReportObject &object)
    {
        checkAttributes({"name", "x", "y", "w", "h", "visible", "fill", "frame", "frame-width", "frame-color",
                         "frame-style"});
        object.Kind = TObjectKind::Shape;
        readGeometry(object);
        // An absent 'frame' and "none" both leave FrameNone here, so the attribute itself is
        // looked up next: "none" stays without a border, a missing one gets all four sides.
        readFrame(object);
        // a rectangle is framed on all sides unless told otherwise
        if (!xml_.attributes().hasAttribute(QLatin1String("frame")))
            object.FrameSides = FrameAll;
        if (xml_.readNextStartElement())
            fail(QStringLiteral("<rect> has no content"));
    }

    void readPicture(TReportObject &object)
    {
        checkAttributes({"name", "x", "y", "w", "h", "visible", "keep-aspect", "frame", "frame-width",
                         "frame-color", "frame-style", "fill"});
        object.Kind = TObjectKind::Picture;
        readGeometry(object);
        readFrame(object);
        object.KeepAspect = flag("keep-aspect", true);
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"svg") {
                object.Svg = copySvg();
            } else if (xml_.name() == u"image") {
                checkAttributes({"format"});
                const QString format = text("format", QStringLiteral("png"));
                if (format != u"png" && format != u"jpeg")
                    fail(QStringLiteral("image format must be png or jpeg"));
                // readElementText also takes the reader to the closing tag, so 'format' is read
                // before it. Line breaks and spaces in the Base64 text are ignored by the decoder.
                const QByteArray data = QByteArray::fromBase64(xml_.readElementText().toLatin1());
                object.Image = QImage::fromData(data, format.toLatin1().constData());
                if (object.Image.isNull())
                    fail(QStringLiteral("the embedded image cannot be read"));
            } else {
                fail(QStringLiteral("<picture> holds <svg> or <image>, not <%1>").arg(xml_.name()));
            }
        }
    }

    // Keeps spaces and line breaks as written. A comment splits the text into several tokens, so
    // the pieces are joined: "ab" with a comment between the letters is still "ab". At malformed
    // XML it returns what it has, and Run reports the error.
    QString readPlainContent()
    {
        QString content;
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::Characters)
                content += xml_.text();
            else if (token == QXmlStreamReader::EndElement)
                return content;
            else if (token == QXmlStreamReader::StartElement)
                fail(QStringLiteral("<%1> is not allowed inside a text").arg(xml_.name()));
            else if (token == QXmlStreamReader::EntityReference || token == QXmlStreamReader::DTD)
                fail(QStringLiteral("entities are not allowed"));
        }
        return content;
    }

    // Copies an inline SVG drawing. Scripts, external references and embedded
    // raster images are refused, so a template can only describe shapes.
    QByteArray copySvg()
    {
        // The drawing is written anew token by token, not copied as bytes, so each element and
        // attribute passes through writeStart. Comments, processing instructions and text of
        // blanks alone are dropped.
        QByteArray out;
        QXmlStreamWriter writer(&out);
        writer.writeStartDocument();
        // Open elements, the outer svg included. For an svg holding a g with one path it goes 1,
        // 2, 3, 2, 1, 0, and 0 ends the copy on the svg's closing tag, where readPicture goes on.
        int depth = 0;
        auto writeStart = [&]() {
            const QString name = xml_.name().toString();
            static const QSet<QString> refused{QStringLiteral("script"), QStringLiteral("image"),
                                               QStringLiteral("foreignObject"), QStringLiteral("use"),
                                               QStringLiteral("a")};
            if (refused.contains(name))
                fail(QStringLiteral("<%1> is not allowed in a template drawing").arg(name));
            writer.writeStartElement(xml_.namespaceUri().toString(), name);
            for (const QXmlStreamAttribute &attribute : xml_.attributes()) {
                // The prefix is not part of name(), so xlink:href is caught as well as href; any
                // attribute beginning with "on", such as onclick, is refused.
                if (attribute.name().startsWith(u"on") || attribute.name() == u"href")
                    fail(QStringLiteral("attribute '%1' is not allowed in a template drawing").arg(attribute.name()));
                writer.writeAttribute(attribute);
            }
            ++depth;
        };
        // Has to come before the first writeStart: the declaration then lands on the outer
        // element, and child elements in that namespace need no prefix.
        writer.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
        writeStart();
        while (depth > 0 && !xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::StartElement) {
                writeStart();
            } else if (token == QXmlStreamReader::EndElement) {
                writer.writeEndElement();
                --depth;
            } else if (token == QXmlStreamReader::Characters && !xml_.isWhitespace()) {
                writer.writeCharacters(xml_.text().toString());
            } else if (token == QXmlStreamReader::EntityReference || token == QXmlStreamReader::DTD) {
                fail(QStringLiteral("entities are not allowed"));
            }
        }
        writer.writeEndDocument();
        return out;
    }

    QXmlStreamReader xml_;
    QSet<QString> names_;
    qsizetype objects_ = 0;
};

} // namespace

std::optional<TReportTemplate> TTemplateLoader::LoadData(const QByteArray &xml, QString *error,
                                                         const QString &fileName)
{
    try {
        Parser parser(xml);
        TReportTemplate result = parser.Run();
        result.FileName = fileName;
        return result;
    } catch (const ParseError &e) {
        if (error)
            *error = fileName.isEmpty() ? e.Text : fileName + QStringLiteral(", ") + e.Text;
        return std::nullopt;
    }
}

std::optional<TReportTemplate> TTemplateLoader::LoadFile(const QString &path, QString *error)
{
    // The size on disk says nothing for a device or a pipe: reading stops
    // one byte beyond the cap.
    QByteArray xml;
    // A failed read gets the same error pointer. The path then serves as FileName and as the start
    // of parse messages.
    if (!WholeFile::Read(path, MaxTemplateBytes, &xml, error))
        return std::nullopt;
    return LoadData(xml, error, path);
}

} // namespace Quorvel::Report
