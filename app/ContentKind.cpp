/*
 * Recognises what a decoded text is. classify strips a BOM and blanks, then picks one parser by
 * the text's prefix, or by the e-mail pattern, and otherwise falls back to the link parser. Each
 * parser fills a ContentKind and reports whether the text was well formed, and any failure yields
 * a default, plain ContentKind. The field formats (Wi-Fi, MeCard, MATMSG) share splitFields and
 * the unescape helpers, while vCard has its own unfolding, quoted-printable decoding and component
 * splitting. The file also builds the summaries, the link check shown before opening, and the
 * vCard, Wi-Fi, mailto and link texts the forms write.
 */
#include "ContentKind.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <QCoreApplication>
#include <utility>
#include <vector>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct ContentKindText {
    Q_DECLARE_TR_FUNCTIONS(ContentKindText)
};

// The prefix is ASCII and compared case-insensitively, so "wifi:" and "WIFI:" both match.
bool startsWithNoCase(const QString& text, const char* prefix) {
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// "KEY:value;KEY:value;;" (Wi-Fi, MeCard, MATMSG): keys upper-cased, values
// raw (escapes kept) so that a caller can split on unescaped separators first.
// Stops at ";;" or the end; a part without ":" makes the whole text malformed.
bool splitFields(const QString& body, std::vector<std::pair<QString, QString>>& fields) {
    qsizetype i = 0;
    const qsizetype n = body.size();
    while (i < n) {
        // After a field, i is just past its ';', so a ';' here is the second one of ";;".
        if (body[i] == ';') break; // ";;": the end
        const qsizetype colon = body.indexOf(':', i);
        const qsizetype semicolon = body.indexOf(';', i);
        // A colon must come before the next semicolon, so "S:net;junk;;" fails at "junk".
        if (colon < 0 || (semicolon >= 0 && semicolon < colon)) return false;
        const QString key = body.mid(i, colon - i).trimmed().toUpper();
        if (key.isEmpty()) return false;
        QString value;
        qsizetype j = colon + 1;
        // The value runs to the next ';'. A backslash is copied together with the character after
        // it, so "P:a\;b;" gives the raw value "a\;b".
        for (; j < n && body[j] != ';'; ++j) {
            value += body[j];
            if (body[j] == '\\' && j + 1 < n) value += body[++j];
        }
        fields.emplace_back(key, value);
        i = j + 1;
    }
    // Only blanks may follow the end.
    return i >= n || body.mid(i + 1).trimmed().isEmpty();
}

// Each backslash that has a character after it is dropped and that character kept, so "a\;b"
// becomes "a;b". A lone trailing backslash stays.
QString unescapeField(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
        out += raw[i];
    }
    return out;
}

// The raw value cut at unescaped commas, each part unescaped.
QStringList splitOnCommas(const QString& raw) {
    // "Doe\,Jr,Ann" gives ["Doe,Jr", "Ann"]. A value without commas gives one part, and an empty
    // value gives one empty part.
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            part += raw[++i];
        } else if (raw[i] == ',') {
            parts << part;
            part.clear();
        } else {
            part += raw[i];
        }
    }
    parts << part;
    return parts;
}

bool hasCjk(const QString& s) {
    for (QChar c : s)
        if (c.script() == QChar::Script_Han || c.script() == QChar::Script_Hiragana ||
            c.script() == QChar::Script_Katakana || c.script() == QChar::Script_Hangul)
            return true;
    return false;
}

// Family and given name in the order their script writes them.
QString joinName(const QString& family, const QString& given) {
    if (family.isEmpty() || given.isEmpty()) return family + given;
    return hasCjk(family + given) ? family + given : given + ' ' + family;
}

// --- Wi-Fi -------------------------------------------------------------------

bool parseWifi(const QString& text, ContentKind& kind) {
    std::vector<std::pair<QString, QString>> fields;
    // mid(5) skips "WIFI:". Unknown keys are ignored, and a repeated key keeps its last value.
    if (!splitFields(text.mid(5), fields)) return false;
    WifiNetwork w;
    bool haveType = false;
    for (const auto& [key, raw] : fields) {
        const QString value = unescapeField(raw);
        if (key == "S")
            w.ssid = value;
        else if (key == "P")
            w.password = value;
        else if (key == "H")
            w.hidden = value.compare("true", Qt::CaseInsensitive) == 0 || value == "1";
        else if (key == "T") {
            haveType = true;
            w.security = value.trimmed().toUpper();
        }
    }
    if (w.ssid.isEmpty()) return false;
    // With no usable T field the kind is guessed from the password: none means open, otherwise
    // WPA.
    if (!haveType || w.security.isEmpty()) w.security = w.password.isEmpty() ? "nopass" : "WPA";
    // The security word is already upper-cased, so "T:wpa2" becomes "WPA" and "T:WPA3" becomes
    // "SAE". Other words, such as "WEP", are kept as they are.
    if (w.security == "NOPASS" || w.security == "NONE") w.security = "nopass";
    if (w.security == "WPA2" || w.security == "WPA/WPA2") w.security = "WPA";
    if (w.security == "WPA3") w.security = "SAE";
    // A secured network without a password is rejected, so "WIFI:T:WPA;S:x;;" stays plain text.
    if (w.security != "nopass" && w.password.isEmpty()) return false;
    kind.type = ContentKind::Type::Wifi;
    kind.wifi = w;
    return true;
}

// --- MeCard and MATMSG --------------------------------------------------------

bool parseMecard(const QString& text, ContentKind& kind) {
    std::vector<std::pair<QString, QString>> fields;
    // mid(7) skips "MECARD:".
    if (!splitFields(text.mid(7), fields)) return false;
    Contact c;
    for (const auto& [key, raw] : fields) {
        if (key == "N") {
            const QStringList parts = splitOnCommas(raw);
            // MeCard's N puts the family name first, then the given name after a comma.
            c.name = joinName(parts.value(0).trimmed(), parts.value(1).trimmed());
        } else if (key == "TEL" && !raw.trimmed().isEmpty()) {
            c.phones << unescapeField(raw).trimmed();
        } else if (key == "EMAIL" && !raw.trimmed().isEmpty()) {
            c.emails << unescapeField(raw).trimmed();
        } else if (key == "ORG") {
            c.organisation = unescapeField(raw);
        } else if (key == "URL") {
            c.url = unescapeField(raw);
        }
    }
    if (c.name.isEmpty() && c.phones.isEmpty() && c.emails.isEmpty()) return false;
    kind.type = ContentKind::Type::Contact;
    kind.contact = c;
    return true;
}

bool parseMatmsg(const QString& text, ContentKind& kind) {
    std::vector<std::pair<QString, QString>> fields;
    // mid(7) skips "MATMSG:". The fields are written straight into kind even on failure; classify
    // then returns a fresh ContentKind.
    if (!splitFields(text.mid(7), fields)) return false;
    for (const auto& [key, raw] : fields) {
        if (key == "TO")
            kind.address = unescapeField(raw).trimmed();
        else if (key == "SUB")
            kind.subject = unescapeField(raw);
        else if (key == "BODY")
            kind.body = unescapeField(raw);
    }
    // The only check on the address is that it contains an '@'.
    if (!kind.address.contains('@')) return false;
    kind.type = ContentKind::Type::Email;
    // The URL is rebuilt through mailtoText so that the subject and body are percent-encoded.
    kind.url = QUrl(mailtoText(kind.address, kind.subject, kind.body));
    return true;
}

// --- vCard ----------------------------------------------------------------------

QString unescapeVcard(const QString& raw) {
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const QChar next = raw[++i];
            out += next == 'n' || next == 'N' ? QChar('\n') : next;
        } else {
            out += raw[i];
        }
    }
    return out;
}

// Decoding works on the UTF-8 bytes, so "=C3=A9" becomes two bytes that are then read as one UTF-8
// character. A '=' that is not followed by two hex digits is kept.
QString quotedPrintable(const QString& raw) {
    QByteArray bytes;
    const QByteArray in = raw.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && i + 2 < in.size()) {
            bool ok = false;
            const int b = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                bytes += static_cast<char>(b);
                i += 2;
                continue;
            }
        }
        bytes += in[i];
    }
    return QString::fromUtf8(bytes);
}

// Components of a structured value (N, ORG), split at unescaped ';'.
QStringList components(const QString& raw) {
    // Escapes are kept while splitting and resolved per part, so "\;" stays inside a part.
    // "Family;Given;;;" gives five parts, the last three empty.
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            part += raw[i];
            part += raw[++i];
        } else if (raw[i] == ';') {
            parts << unescapeVcard(part);
            part.clear();
        } else {
            part += raw[i];
        }
    }
    parts << unescapeVcard(part);
    return parts;
}

bool parseVcard(const QString& text, ContentKind& kind) {
    QString body = text;
    // Line ends are normalised first so that the unfolding and soft-break patterns only have to
    // match "\n".
    body.replace("\r\n", "\n").replace('\r', '\n');
    // Unfolding: a line break followed by a blank continues the line.
    body.replace(QRegularExpression("\n[ \t]"), QString());
    // Quoted-printable soft breaks (vCard 2.1): "=" at a line's end.
    body.replace(QRegularExpression("=\n"), QString());
    const QStringList lines = body.split('\n');
    // The first line must be BEGIN:VCARD; blanks around it are allowed.
    if (lines.isEmpty() || lines.first().trimmed().compare("BEGIN:VCARD", Qt::CaseInsensitive) != 0)
        return false;
    Contact c;
    QString structuredName;
    bool ended = false;
    for (const QString& line : lines.mid(1)) {
        if (line.trimmed().isEmpty()) continue;
        if (line.trimmed().compare("END:VCARD", Qt::CaseInsensitive) == 0) {
            ended = true;
            break;
        }
        const qsizetype colon = line.indexOf(':');
        // Lines with no colon, or a colon in first place, are skipped.
        if (colon <= 0) continue;
        QStringList head = line.left(colon).split(';');
        QString name = head.takeFirst().toUpper();
        // Only the property name after the last dot is compared, so grouped and plain properties
        // are treated alike.
        if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0) name = name.mid(dot + 1); // "item1.TEL"
        QString raw = line.mid(colon + 1);
        // Any parameter text containing QUOTED-PRINTABLE switches on decoding for that value.
        if (head.join(';').contains("QUOTED-PRINTABLE", Qt::CaseInsensitive)) raw = quotedPrintable(raw);
        if (name == "FN")
            c.name = unescapeVcard(raw).trimmed();
        else if (name == "N") {
            const QStringList n = components(raw);
            // The structured name is used only when there is no FN.
            structuredName = joinName(n.value(0).trimmed(), n.value(1).trimmed());
        } else if (name == "TEL" && !raw.trimmed().isEmpty()) {
            QString number = unescapeVcard(raw).trimmed();
            // A "tel:" URI value is reduced to its number.
            if (startsWithNoCase(number, "tel:")) number = number.mid(4);
            c.phones << number;
        } else if (name == "EMAIL" && !raw.trimmed().isEmpty()) {
            c.emails << unescapeVcard(raw).trimmed();
        } else if (name == "ORG") {
            // ORG keeps only its first component, the organisation name.
            c.organisation = components(raw).value(0);
        } else if (name == "URL") {
            c.url = unescapeVcard(raw).trimmed();
        }
    }
    // Without END:VCARD the whole text is plain. Lines after the first END:VCARD are never read.
    if (!ended) return false;
    if (c.name.isEmpty()) c.name = structuredName;
    if (c.name.isEmpty() && c.phones.isEmpty() && c.emails.isEmpty()) return false;
    kind.type = ContentKind::Type::Contact;
    kind.contact = c;
    return true;
}

// --- mailto, tel, sms, geo --------------------------------------------------------

const QRegularExpression& emailAddress() {
    static const QRegularExpression re(
        R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,}$)");
    return re;
}

// An optional leading '+', then separators and digits with at least one digit. "+12 (34)" matches,
// while "()" and "abc" do not.
const QRegularExpression& phoneNumber() {
    static const QRegularExpression re(R"(^\+?[0-9 ()\-.*#]*[0-9][0-9 ()\-.*#]*$)");
    return re;
}

bool parseMailto(const QString& text, ContentKind& kind) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString address = url.path(QUrl::FullyDecoded).trimmed();
    // The address may be a comma-separated list; every entry must match, and kind.address keeps
    // the whole list.
    const QStringList addresses = address.split(',', Qt::SkipEmptyParts);
    if (addresses.isEmpty()) return false;
    for (const QString& a : addresses)
        if (!emailAddress().match(a.trimmed()).hasMatch()) return false;
    const QUrlQuery query(url);
    kind.type = ContentKind::Type::Email;
    kind.address = address;
    kind.subject = query.queryItemValue("subject", QUrl::FullyDecoded);
    kind.body = query.queryItemValue("body", QUrl::FullyDecoded);
    kind.url = url;
    return true;
}

bool parseSms(const QString& text, ContentKind& kind) {
    QString number, body;
    if (startsWithNoCase(text, "smsto:") || startsWithNoCase(text, "mmsto:")) {
        // "smsto:" and "mmsto:" are both six characters. The body is whatever follows the first
        // colon after the number, taken raw.
        const QString rest = text.mid(6);
        const qsizetype colon = rest.indexOf(':');
        number = colon < 0 ? rest : rest.left(colon);
        body = colon < 0 ? QString() : rest.mid(colon + 1);
    } else {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid()) return false;
        number = url.path(QUrl::FullyDecoded);
        body = QUrlQuery(url).queryItemValue("body", QUrl::FullyDecoded);
    }
    number = number.trimmed();
    if (!phoneNumber().match(number).hasMatch()) return false;
    kind.type = ContentKind::Type::Sms;
    kind.address = number;
    kind.body = body;
    // Both input forms end as the same "sms:" URL, with the body percent-encoded as a query item.
    QUrl url;
    url.setScheme("sms");
    url.setPath(number);
    if (!body.isEmpty()) {
        QUrlQuery q;
        q.addQueryItem("body", QString::fromLatin1(QUrl::toPercentEncoding(body)));
        url.setQuery(q);
    }
    kind.url = url;
    return true;
}

bool parseTel(const QString& text, ContentKind& kind) {
    // mid(4) skips "tel:", and the rest is percent-decoded. The URL drops spaces, so "tel:+1 234"
    // shows "+1 234" and opens "tel:+1234".
    const QString number = QUrl::fromPercentEncoding(text.mid(4).toUtf8()).trimmed();
    if (!phoneNumber().match(number).hasMatch()) return false;
    kind.type = ContentKind::Type::Phone;
    kind.address = number;
    kind.url = QUrl("tel:" + QString(number).remove(' '));
    return true;
}

bool parseGeo(const QString& text, ContentKind& kind) {
    // Up to three integer digits are allowed, with an optional altitude and parameters after ';'
    // or '?'. The range check follows, so "geo:91,0" matches here but is rejected below.
    static const QRegularExpression re(
        R"(^geo:(-?\d{1,3}(?:\.\d+)?),(-?\d{1,3}(?:\.\d+)?)(?:,-?\d+(?:\.\d+)?)?(?:[;?].*)?$)",
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return false;
    const double lat = m.captured(1).toDouble(), lon = m.captured(2).toDouble();
    if (lat < -90 || lat > 90 || lon < -180 || lon > 180) return false;
    kind.type = ContentKind::Type::Geo;
    kind.latitude = lat;
    kind.longitude = lon;
    // The URL is the text as scanned, parameters included.
    kind.url = QUrl(text);
    return true;
}

// --- links ----------------------------------------------------------------------------

const QStringList& commonTopLevels() {
    // These are consulted only for text without a scheme.
    static const QStringList names{"com", "net", "org", "cn",  "io",  "edu", "gov", "info",
                                   "me",  "co",  "app", "dev", "top", "xyz", "de",  "uk",
                                   "jp",  "ru",  "fr",  "hk",  "tw",  "us",  "site"};
    return names;
}

bool isIpv4(const QString& host) {
    // Four dotted groups of one to three digits; the values are not range-checked.
    static const QRegularExpression re(R"(^\d{1,3}(\.\d{1,3}){3}$)");
    return re.match(host).hasMatch();
}

bool parseUrl(const QString& text, ContentKind& kind) {
    // Any whitespace makes the text plain.
    if (text.contains(QRegularExpression(R"(\s)"))) return false;
    QString address = text;
    if (!startsWithNoCase(text, "http://") && !startsWithNoCase(text, "https://")) {
        // Text without http or https that names another scheme, or holds an '@', is not taken as a
        // link.
        if (text.contains("://") || text.contains('@')) return false;
        // Without a scheme: a host of dotted names, then perhaps a port and a path.
        static const QRegularExpression re(
            R"(^((?:[\p{L}\p{N}](?:[\p{L}\p{N}\-]*[\p{L}\p{N}])?\.)+([\p{L}]{2,63}|xn--[a-z0-9\-]+|\d{1,3}))(:\d{1,5})?([/?#].*)?$)",
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch()) return false;
        const QString host = m.captured(1);
        const bool ip = isIpv4(host);
        // Captures: 1 is the host, 2 its last label, 4 the path, query or fragment. A bare
        // "readme.txt" is rejected because "txt" is not listed and there is no path, while
        // "readme.txt/x" is accepted.
        const bool likely = ip || startsWithNoCase(host, "www.") || !m.captured(4).isEmpty() ||
                            commonTopLevels().contains(m.captured(2).toLower()) ||
                            m.captured(2).startsWith("xn--") || hasCjk(m.captured(2));
        // A last label that starts with a digit is allowed only in a full IPv4 form, so "1.2.3" is
        // rejected.
        if (!likely || (!ip && m.captured(2).at(0).isDigit())) return false;
        // An IPv4 host gets http and a name gets https.
        address = (ip ? "http://" : "https://") + text;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    kind.type = ContentKind::Type::Url;
    kind.url = url;
    return true;
}

QString escapeVcardValue(const QString& value) {
    QString out = value;
    // Backslashes go first so that the escapes added next are not doubled. CR LF is replaced
    // before LF so it becomes a single "\n".
    out.replace('\\', "\\\\")
        .replace(',', "\\,")
        .replace(';', "\\;")
        .replace("\r\n", "\\n")
        .replace('\n', "\\n");
    return out;
}

} // namespace

ContentKind classify(const QString& original) {
    ContentKind kind;
    // A symbol's text keeps its own line ends; a BOM or blanks around it change nothing.
    QString text = original;
    // A leading byte order mark is dropped before trimming.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    text = text.trimmed();
    // Empty text, or text over 8000 characters, stays plain.
    if (text.isEmpty() || text.size() > 8000) return kind;
    bool found = false;
    if (startsWithNoCase(text, "WIFI:"))
        found = parseWifi(text, kind);
    else if (startsWithNoCase(text, "MECARD:"))
        found = parseMecard(text, kind);
    else if (startsWithNoCase(text, "MATMSG:"))
        found = parseMatmsg(text, kind);
    else if (startsWithNoCase(text, "BEGIN:VCARD"))
        found = parseVcard(text, kind);
    else if (startsWithNoCase(text, "mailto:"))
        found = parseMailto(text, kind);
    else if (startsWithNoCase(text, "tel:"))
        found = parseTel(text, kind);
    else if (startsWithNoCase(text, "sms:") || startsWithNoCase(text, "smsto:") ||
             startsWithNoCase(text, "mmsto:"))
        found = parseSms(text, kind);
    else if (startsWithNoCase(text, "geo:"))
        found = parseGeo(text, kind);
    else if (emailAddress().match(text).hasMatch()) {
        kind.type = ContentKind::Type::Email;
        kind.address = text;
        kind.url = QUrl("mailto:" + text);
        found = true;
    } else {
        found = parseUrl(text, kind);
    }
    // Returning a fresh ContentKind on failure drops any fields a parser set before it failed.
    return found ? kind : ContentKind{};
}

QString ContentKind::summary() const {
    switch (type) {
    case Type::Plain:
        return {};
    case Type::Url:
        return ContentKindText::tr("链接：%1").arg(url.toDisplayString());
    case Type::Wifi: {
        // The stored security word is shown as it is, except that an open network gets its own
        // word.
        QString security = wifi.security == "nopass" ? ContentKindText::tr("无密码") : wifi.security;
        if (wifi.hidden) security += ContentKindText::tr("，隐藏网络");
        return ContentKindText::tr("Wi-Fi：%1（%2）").arg(wifi.ssid, security);
    }
    case Type::Contact: {
        QStringList parts;
        if (!contact.name.isEmpty()) parts << contact.name;
        if (!contact.phones.isEmpty()) parts << contact.phones.first();
        if (!contact.emails.isEmpty()) parts << contact.emails.first();
        // Only the first phone and e-mail are shown, joined with the name by " · ".
        return ContentKindText::tr("联系人：%1").arg(parts.join(QStringLiteral(" · ")));
    }
    case Type::Email:
        return ContentKindText::tr("电子邮件：%1").arg(address);
    case Type::Phone:
        return ContentKindText::tr("电话：%1").arg(address);
    case Type::Sms:
        return ContentKindText::tr("短信：%1").arg(address);
    case Type::Geo:
        return ContentKindText::tr("位置：%1, %2").arg(latitude).arg(longitude);
    }
    return {};
}

LinkCheck checkLink(const QUrl& url) {
    LinkCheck check;
    check.address = QString::fromLatin1(url.toEncoded());
    const QString host = url.host(QUrl::FullyDecoded);
    // toAce returns an empty result when the host cannot be converted, and then the host is kept
    // as decoded.
    check.asciiHost = QString::fromLatin1(QUrl::toAce(host));
    if (check.asciiHost.isEmpty()) check.asciiHost = host;
    // Converting back while ignoring the IDN whitelist always yields the Unicode spelling, so the
    // warning can show both spellings.
    check.host = QUrl::fromAce(check.asciiHost.toLatin1(), QUrl::IgnoreIDNWhitelist);
    for (const QString& label : check.asciiHost.split('.'))
        if (label.startsWith("xn--", Qt::CaseInsensitive)) check.lookAlike = true;
    // A numeric last label is an IPv4 address to a browser, whatever its form
    // (127.1, 0x7f000001, 2130706433); a colon is IPv6.
    const QString last = check.asciiHost.section('.', -1);
    static const QRegularExpression numeric(R"(^(\d+|0x[0-9a-f]*)$)",
                                            QRegularExpression::CaseInsensitiveOption);
    check.ipHost = check.asciiHost.contains(':') || numeric.match(last).hasMatch();
    return check;
}

// Empty when neither flag is set; when both are set, both notes are joined.
QString LinkCheck::warning() const {
    QStringList lines;
    if (ipHost)
        lines << ContentKindText::tr("注意：这个链接指向一个 IP 地址（%1），而不是网站名称。").arg(host);
    if (lookAlike)
        lines << ContentKindText::tr(
                     "注意：网站名称中有非英文字母，可能与其他网站的名称看起来相同。\n显示为：%1\n实际为：%2")
                     .arg(host, asciiHost);
    return lines.join('\n');
}

QString vcardText(const Contact& c) {
    QStringList lines{"BEGIN:VCARD", "VERSION:3.0"};
    // The whole name goes into FN and, as the family part, into N, with the other N parts left
    // empty.
    lines << "FN:" + escapeVcardValue(c.name) << "N:" + escapeVcardValue(c.name) + ";;;;";
    for (const QString& p : c.phones)
        lines << "TEL:" + escapeVcardValue(p);
    for (const QString& e : c.emails)
        lines << "EMAIL:" + escapeVcardValue(e);
    // An empty organisation or URL writes no line; each phone and e-mail gets its own line.
    if (!c.organisation.isEmpty()) lines << "ORG:" + escapeVcardValue(c.organisation);
    if (!c.url.isEmpty()) lines << "URL:" + escapeVcardValue(c.url);
    lines << "END:VCARD";
    // Lines end in CR LF, including the last.
    return lines.join("\r\n") + "\r\n";
}

QString escapeWifiField(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (QChar c : field) {
        // "a;b" becomes "a\;b".
        if (c == '\\' || c == ';' || c == ',' || c == ':' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

QString wifiText(const WifiNetwork& w) {
    // An empty or "nopass" security writes T:nopass and leaves out the password. The security word
    // itself is written unescaped.
    const bool open = w.security.isEmpty() || w.security == "nopass";
    QString text =
        "WIFI:T:" + (open ? QStringLiteral("nopass") : w.security) + ";S:" + escapeWifiField(w.ssid) + ";";
    if (!open) text += "P:" + escapeWifiField(w.password) + ";";
    if (w.hidden) text += "H:true;";
    // {ssid "Home", "WPA", "pw"} gives "WIFI:T:WPA;S:Home;P:pw;;", with the final ';' closing the
    // list.
    return text + ";";
}

QString mailtoText(const QString& address, const QString& subject, const QString& body) {
    QString text = "mailto:" + address.trimmed();
    QStringList query;
    if (!subject.isEmpty()) query << "subject=" + QString::fromLatin1(QUrl::toPercentEncoding(subject));
    if (!body.isEmpty()) query << "body=" + QString::fromLatin1(QUrl::toPercentEncoding(body));
    if (!query.isEmpty()) text += "?" + query.join('&');
    return text;
}

QString linkText(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.contains("://") || startsWithNoCase(t, "mailto:")) return t;
    return "https://" + t;
}
