// What a text is taken for, and the fields the content line shows; malformed
// texts stay plain text. And the texts the generation forms write.

#include "ContentKind.h"
#include "ContentActions.h"
#include "TestSupport.h"

#include <QRandomGenerator>

using Type = ContentKind::Type;

// One row of the Wi-Fi table: the text given to classify, whether it must come out as Wi-Fi, and
// the fields expected then. When wifi is false the test ignores the other fields.
struct WifiCase {
    const char* text;
    bool wifi;
    const char* ssid;
    const char* security;
    const char* password;
    bool hidden;
};

class WifiTest : public ::testing::TestWithParam<WifiCase> {};

// Rows that are not Wi-Fi must stay plain text with an empty summary line. Wi-Fi rows are compared
// field by field, each expected value read as UTF-8.
TEST_P(WifiTest, Fields) {
    const WifiCase& c = GetParam();
    const ContentKind kind = classify(QString::fromUtf8(c.text));
    if (!c.wifi) {
        EXPECT_EQ(kind.type, Type::Plain);
        EXPECT_TRUE(kind.summary().isEmpty());
        return;
    }
    // ASSERT rather than EXPECT, so that a wrong kind ends the case before it reads Wi-Fi fields
    // that classify did not fill.
    ASSERT_EQ(kind.type, Type::Wifi);
    EXPECT_EQ(kind.wifi.ssid, QString::fromUtf8(c.ssid));
    EXPECT_EQ(kind.wifi.security, QString::fromUtf8(c.security));
    EXPECT_EQ(kind.wifi.password, QString::fromUtf8(c.password));
    EXPECT_EQ(kind.wifi.hidden, c.hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WifiTest,
    ::testing::Values(
        WifiCase{"WIFI:S:MyNet;T:WPA;P:secret123;;", true, "MyNet", "WPA", "secret123", false},
        WifiCase{"WIFI:T:WPA;P:secret123;S:MyNet;;", true, "MyNet", "WPA", "secret123", false}, // any order
        WifiCase{"WIFI:S:a\\;b\\,c\\:d\\\\e;T:WPA;P:p\\;w\\\"d;;", true, "a;b,c:d\\e", "WPA", "p;w\"d",
                 false},
        WifiCase{"WIFI:S:Hidden;T:WPA;P:pw;H:true;;", true, "Hidden", "WPA", "pw", true},
        WifiCase{"WIFI:S:Open;T:nopass;;", true, "Open", "nopass", "", false},
        WifiCase{"WIFI:S:Open;;", true, "Open", "nopass", "", false},   // no type, no password: open
        WifiCase{"WIFI:S:Net;P:pw;;", true, "Net", "WPA", "pw", false}, // no type but a password: WPA
        WifiCase{"WIFI:S:Old;T:WEP;P:12345;;", true, "Old", "WEP", "12345", false},
        WifiCase{"wifi:S:lower;T:wpa;P:x;", true, "lower", "WPA", "x", false}, // one ";" at the end is enough
        WifiCase{"WIFI:S:家里的网络;T:SAE;P:密码;;", true, "家里的网络", "SAE", "密码", false},
        WifiCase{"WIFI:S:Net;T:WPA2-EAP;P:x;;", true, "Net", "WPA2-EAP", "x", false},
        WifiCase{"WIFI:T:WPA;P:pw;;", false, "", "", "", false}, // no network name
        WifiCase{"WIFI:S:;T:WPA;P:pw;;", false, "", "", "", false},
        WifiCase{"WIFI:S:Net;T:WPA;;", false, "", "", "", false}, // WPA without a password
        WifiCase{"WIFI:garbage", false, "", "", "", false},
        WifiCase{"WIFI:S:Net;T:WPA;P:pw;; and more", false, "", "", "", false}));

// One contact row. name becomes the test's name suffix, and a null fullName means the text must
// stay plain.
struct ContactCase {
    const char* name;
    const char* text;
    const char* fullName;
    QStringList phones;
    QStringList emails;
};

class ContactTest : public ::testing::TestWithParam<ContactCase> {};

TEST_P(ContactTest, Fields) {
    const ContactCase& c = GetParam();
    const ContentKind kind = classify(QString::fromUtf8(c.text));
    // Only the kind is checked for the rows that must stay plain; their phone and email lists are
    // empty and unused.
    if (!c.fullName) {
        EXPECT_EQ(kind.type, Type::Plain);
        return;
    }
    ASSERT_EQ(kind.type, Type::Contact);
    EXPECT_EQ(kind.contact.name, QString::fromUtf8(c.fullName));
    EXPECT_EQ(kind.contact.phones, c.phones);
    EXPECT_EQ(kind.contact.emails, c.emails);
}

// The rows accept vCard lines ended by CRLF or LF. A folded line continues on a line that starts
// with whitespace, and one leading space is dropped: "Johnathan\n  Doe" gives "Johnathan Doe". A
// tel: uri loses its prefix, and group prefixes such as item1. are skipped. Without FN the name
// joins N's family and given parts with no space, giving "张三". Quoted-printable text with a soft
// break "=\n" is decoded as UTF-8. MeCard "Doe,John" becomes "John Doe", but "李,四" becomes "李四".
INSTANTIATE_TEST_SUITE_P(
    Texts, ContactTest,
    ::testing::Values(
        ContactCase{
            "Vcard3Crlf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John;;;\r\nFN:John Doe\r\nTEL;TYPE=CELL:+1 555 0100\r\n"
            "EMAIL:john@example.com\r\nEND:VCARD\r\n",
            "John Doe",
            {"+1 555 0100"},
            {"john@example.com"}},
        ContactCase{
            "FoldedLines",
            "BEGIN:VCARD\nVERSION:4.0\nFN:Johnathan\n  Doe\nTEL;VALUE=uri:tel:+86-10-1234\nEMAIL:j@\n e.org\n"
            "END:VCARD",
            "Johnathan Doe",
            {"+86-10-1234"},
            {"j@e.org"}},
        ContactCase{"Utf8NameFromN",
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nTEL:13800138000\r\nEND:VCARD",
                    "张三",
                    {"13800138000"},
                    {}},
        ContactCase{"EscapesAndGroups",
                    "BEGIN:VCARD\nFN:Doe\\, John\\; Jr.\nitem1.EMAIL;type=INTERNET:a@b.cn\n"
                    "TEL:1\nTEL:2\nEND:VCARD",
                    "Doe, John; Jr.",
                    {"1", "2"},
                    {"a@b.cn"}},
        ContactCase{
            "QuotedPrintable",
            "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B=\n=E4=BA=94\n"
            "END:VCARD",
            "王五",
            {},
            {}},
        ContactCase{"MeCard",
                    "MECARD:N:Doe,John;TEL:+15550100;EMAIL:john@example.com;;",
                    "John Doe",
                    {"+15550100"},
                    {"john@example.com"}},
        ContactCase{"MeCardChinese", "MECARD:N:李,四;TEL:010-1234;;", "李四", {"010-1234"}, {}},
        ContactCase{
            "MeCardEscapes", "MECARD:N:O\\;Brien\\, Pat;EMAIL:pat@x.ie;;", "O;Brien, Pat", {}, {"pat@x.ie"}},
        ContactCase{"VcardWithoutEnd", "BEGIN:VCARD\nFN:Cut Off\nTEL:1", nullptr, {}, {}},
        ContactCase{"VcardWithNothing", "BEGIN:VCARD\nVERSION:3.0\nEND:VCARD", nullptr, {}, {}},
        ContactCase{"MeCardEmpty", "MECARD:;", nullptr, {}, {}},
        ContactCase{"MeCardNoColons", "MECARD:hello world", nullptr, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// One link row. address is what checkLink gives as the address to open, and ip and lookAlike are
// the flags it must raise.
struct UrlCase {
    const char* text;
    Type type;
    const char* address; // as it opens
    bool ip;
    bool lookAlike;
};

class UrlTest : public ::testing::TestWithParam<UrlCase> {};

// Rows that must not be links check only the kind. For links the warning is non-empty exactly when
// the host is an IP address or a look-alike.
TEST_P(UrlTest, Fields) {
    const UrlCase& c = GetParam();
    const ContentKind kind = classify(QString::fromUtf8(c.text));
    ASSERT_EQ(kind.type, c.type) << c.text;
    if (c.type != Type::Url) return;
    const LinkCheck check = checkLink(kind.url);
    EXPECT_EQ(check.address, QString::fromUtf8(c.address));
    EXPECT_EQ(check.ipHost, c.ip);
    EXPECT_EQ(check.lookAlike, c.lookAlike);
    EXPECT_EQ(check.warning().isEmpty(), !c.ip && !c.lookAlike);
}

// The rows show that the scheme and host are lower-cased. A bare host gets https, while a bare
// IPv4 host gets http. The decimal host 2130706433 is shown as 127.0.0.1. A non-ASCII host is
// shown in punycode and flagged, and so is a host already written in punycode. Names like
// readme.md, a space in the host, an empty host, ftp and a sentence with a full stop stay plain.
INSTANTIATE_TEST_SUITE_P(
    Texts, UrlTest,
    ::testing::Values(
        UrlCase{"https://example.com/a?b=c", Type::Url, "https://example.com/a?b=c", false, false},
        UrlCase{"HTTP://Example.COM", Type::Url, "http://example.com", false, false},
        UrlCase{"www.example.org/path", Type::Url, "https://www.example.org/path", false, false},
        UrlCase{"example.com", Type::Url, "https://example.com", false, false},
        UrlCase{"192.168.1.1/admin", Type::Url, "http://192.168.1.1/admin", true, false},
        UrlCase{"http://10.0.0.1:8080/", Type::Url, "http://10.0.0.1:8080/", true, false},
        UrlCase{"http://2130706433/", Type::Url, "http://127.0.0.1/", true,
                false}, // shown as the browser reads it
        UrlCase{"http://[::1]/", Type::Url, "http://[::1]/", true, false},
        UrlCase{"https://例子.中国/", Type::Url, "https://xn--fsqu00a.xn--fiqs8s/", false, true},
        UrlCase{"https://\xD0\xB0pple.com/", Type::Url, "https://xn--pple-43d.com/", false,
                true}, // Cyrillic a
        UrlCase{"https://xn--pple-43d.com/", Type::Url, "https://xn--pple-43d.com/", false, true},
        UrlCase{"readme.md", Type::Plain, "", false, false},
        UrlCase{"version 1.2.3", Type::Plain, "", false, false},
        UrlCase{"https://exa mple.com", Type::Plain, "", false, false},
        UrlCase{"http://", Type::Plain, "", false, false},
        UrlCase{"ftp://example.com/file", Type::Plain, "", false, false},
        UrlCase{"just some words.", Type::Plain, "", false, false}));

// One table covers mail, phone, message and place texts. opens is the URL the kind would open, in
// encoded form.
TEST(ContentKindTest, MailPhoneMessagePlace) {
    struct Case {
        const char* text;
        Type type;
        const char* address;
        const char* body;
        const char* opens;
    } cases[] = {
        {"mailto:a@example.com?subject=Hi&body=Hello%20there", Type::Email, "a@example.com", "Hello there",
         "mailto:a@example.com?subject=Hi&body=Hello%20there"},
        {"someone@example.cn", Type::Email, "someone@example.cn", "", "mailto:someone@example.cn"},
        {"MATMSG:TO:x@y.org;SUB:Re;BODY:Text;;", Type::Email, "x@y.org", "Text",
         "mailto:x@y.org?subject=Re&body=Text"},
        {"tel:+86 10 1234 5678", Type::Phone, "+86 10 1234 5678", "", "tel:+861012345678"},
        {"SMSTO:+15550100:Hello", Type::Sms, "+15550100", "Hello", "sms:+15550100?body=Hello"},
        {"sms:10086?body=CXLL", Type::Sms, "10086", "CXLL", "sms:10086?body=CXLL"},
        {"geo:31.2304,121.4737", Type::Geo, "", "", "geo:31.2304,121.4737"},
        {"geo:-33.86,151.2,10?q=Sydney", Type::Geo, "", "", "geo:-33.86,151.2,10?q=Sydney"},
        {"mailto:", Type::Plain, "", "", ""},
        {"mailto:not-an-address", Type::Plain, "", "", ""},
        {"tel:call me", Type::Plain, "", "", ""},
        {"geo:91,0", Type::Plain, "", "", ""},
        {"geo:abc", Type::Plain, "", "", ""},
        {"SMSTO:", Type::Plain, "", "", ""},
    };
    for (const Case& c : cases) {
        const ContentKind kind = classify(QString::fromUtf8(c.text));
        EXPECT_EQ(kind.type, c.type) << c.text;
        // Plain rows have no address, body or URL worth comparing.
        if (c.type == Type::Plain) continue;
        EXPECT_EQ(kind.address, QString::fromUtf8(c.address)) << c.text;
        EXPECT_EQ(kind.body, QString::fromUtf8(c.body)) << c.text;
        // toEncoded gives the percent-encoded bytes, so the opened form is compared exactly. For
        // example, tel loses its spaces ("tel:+861012345678"), and MATMSG becomes a mailto whose
        // SUB and BODY turn into subject and body queries.
        EXPECT_EQ(QString::fromLatin1(kind.url.toEncoded()), QString::fromUtf8(c.opens)) << c.text;
    }
}

// Summary lines use full-width Chinese punctuation. Plain text and the empty text both give an
// empty line.
TEST(ContentKindTest, SummaryLines) {
    EXPECT_EQ(classify("WIFI:S:Net;T:WPA;P:pw;H:true;;").summary(),
              QStringLiteral("Wi-Fi：Net（WPA，隐藏网络）"));
    EXPECT_EQ(classify("WIFI:S:Cafe;;").summary(), QStringLiteral("Wi-Fi：Cafe（无密码）"));
    EXPECT_EQ(classify("MECARD:N:张,三;TEL:1;EMAIL:a@b.cn;;").summary(),
              QStringLiteral("联系人：张三 · 1 · a@b.cn"));
    EXPECT_EQ(classify("geo:31.5,121").summary(), QStringLiteral("位置：31.5, 121"));
    EXPECT_TRUE(classify("你好").summary().isEmpty());
    EXPECT_TRUE(classify("").summary().isEmpty());
}

TEST(ContentKindTest, GeneratedTextsReadBack) {
    // Every field a form writes comes back as typed, whatever it holds.
    const WifiNetwork networks[] = {
        {"My;Net,with:all\\kinds\"", "WPA", "p;a,s:s\\", false},
        {"隐藏的网络", "SAE", "密码", true},
        {"Open Cafe", "nopass", "", false},
        {"Old", "WEP", "12345", false},
    };
    // Each network is written by wifiText and read back, so escaping and parsing must undo each
    // other for every special character in SSID and password.
    for (const WifiNetwork& w : networks) {
        const QString text = wifiText(w);
        const ContentKind kind = classify(text);
        ASSERT_EQ(kind.type, Type::Wifi) << text.toStdString();
        EXPECT_EQ(kind.wifi.ssid, w.ssid);
        EXPECT_EQ(kind.wifi.security, w.security);
        EXPECT_EQ(kind.wifi.password, w.password);
        EXPECT_EQ(kind.wifi.hidden, w.hidden);
    }
    EXPECT_EQ(escapeWifiField("a;b,c:d\\e"), "a\\;b\\,c\\:d\\\\e");
    // The form writes T before S, then P, and closes with ";;".
    EXPECT_EQ(wifiText({"Net", "WPA", "pw", false}), "WIFI:T:WPA;S:Net;P:pw;;");

    // The name holds a comma and the organisation a semicolon, so the vCard writer's escaping is
    // checked on the way back.
    Contact c{"Doe, John", {"+1 555"}, {"j@x.org"}, "ACME; Inc", ""};
    const ContentKind contact = classify(vcardText(c));
    ASSERT_EQ(contact.type, Type::Contact);
    EXPECT_EQ(contact.contact.name, c.name);
    EXPECT_EQ(contact.contact.phones, c.phones);
    EXPECT_EQ(contact.contact.emails, c.emails);
    EXPECT_EQ(contact.contact.organisation, c.organisation);

    // An & in the subject and a newline in the body must survive the mailto encoding.
    const ContentKind mail = classify(mailtoText("a@b.cn", "主题 & more", "第一行\n第二行"));
    ASSERT_EQ(mail.type, Type::Email);
    EXPECT_EQ(mail.subject, QStringLiteral("主题 & more"));
    EXPECT_EQ(mail.body, QStringLiteral("第一行\n第二行"));

    EXPECT_EQ(linkText("example.com/x"), "https://example.com/x");
    EXPECT_EQ(linkText("http://example.com"), "http://example.com");
    EXPECT_EQ(classify(linkText("example.com/x")).type, Type::Url);
}

// A vCard is written back whole, including fields the parser does not expose such as ADR. Its line
// ends become CRLF, with one after END. A MeCard is turned into a version 3.0 vCard that starts
// with FN.
TEST(ContentKindTest, ContactFileKeepsAVcardWhole) {
    const QString vcard = "BEGIN:VCARD\nVERSION:3.0\nFN:A\nADR:;;Street 1;City;;;\nEND:VCARD";
    const QByteArray file = contactFile(vcard, classify(vcard).contact);
    EXPECT_EQ(file, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nADR:;;Street 1;City;;;\r\nEND:VCARD\r\n");
    const QString mecard = "MECARD:N:李,四;TEL:010;;";
    const QByteArray converted = contactFile(mecard, classify(mecard).contact);
    EXPECT_TRUE(converted.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:李四\r\n")) << converted.toStdString();
    EXPECT_TRUE(converted.contains("TEL:010\r\n"));
}

// WPA maps to wpa-psk and SAE to sae, and an open network has no security section. The ssid is
// stored as bytes.
TEST(ContentKindTest, NetworkManagerSettings) {
    const NetworkSettings wpa = networkManagerSettings({"Net", "WPA", "pw", true});
    EXPECT_EQ(wpa["connection"]["type"], "802-11-wireless");
    EXPECT_EQ(wpa["802-11-wireless"]["ssid"].toByteArray(), "Net");
    EXPECT_EQ(wpa["802-11-wireless"]["hidden"], true);
    EXPECT_EQ(wpa["802-11-wireless-security"]["key-mgmt"], "wpa-psk");
    EXPECT_EQ(wpa["802-11-wireless-security"]["psk"], "pw");
    EXPECT_FALSE(networkManagerSettings({"Open", "nopass", "", false}).contains("802-11-wireless-security"));
    EXPECT_EQ(networkManagerSettings({"S", "SAE", "pw", false})["802-11-wireless-security"]["key-mgmt"],
              "sae");
    const NetworkSettings wep = networkManagerSettings({"W", "WEP", "0123456789", false});
    EXPECT_EQ(wep["802-11-wireless-security"]["wep-key0"], "0123456789");
    // A 10-digit key is taken as key type 1, while a passphrase with spaces gets type 2.
    EXPECT_EQ(wep["802-11-wireless-security"]["wep-key-type"].toUInt(), 1u);
    EXPECT_EQ(networkManagerSettings(
                  {"W", "WEP", "a passphrase", false})["802-11-wireless-security"]["wep-key-type"]
                  .toUInt(),
              2u);
    // An enterprise (EAP) network is reported as one NetworkManager cannot join from these
    // settings.
    EXPECT_FALSE(networkManagerCanJoin({"E", "WPA2-EAP", "x", false}));
}

TEST(ContentKindTest, AnyTextIsClassifiedWithoutHarm) {
    // Random tails after every prefix the parsers look for, up to the longest
    // text a symbol holds: each comes back as some kind, and only plain text
    // has no line.
    const char* const prefixes[] = {"", "WIFI:", "WIFI:S:", "MECARD:N:", "MATMSG:TO:", "BEGIN:VCARD\n",
                                    "mailto:", "tel:", "SMSTO:", "sms:", "geo:", "http://", "www."};
    // The fixed seed makes every run draw the same texts, so a failure can be reproduced.
    QRandomGenerator generator(2026);
    // The alphabet holds the parsers' separators, the escape sign, quotes, CR/LF/tab, Chinese and
    // a Cyrillic а, so escapes, line folding and look-alike hosts all get random input.
    const QString alphabet = QStringLiteral("aZ09;:,\\\"\n\r\t .-@/?&=%#:_中文\u0430");
    for (int round = 0; round < 400; ++round) {
        for (const char* prefix : prefixes) {
            QString text = QString::fromUtf8(prefix);
            // For rounds 0–389, bounded(60) gives tails of 0 to 59 characters. The last 10 rounds
            // use 7089 characters.
            const int length = round < 390 ? static_cast<int>(generator.bounded(60)) : 7089;
            for (int i = 0; i < length; ++i) text += alphabet[static_cast<int>(generator.bounded(alphabet.size()))];
            const ContentKind kind = classify(text);
            // The invariant is that a summary line is empty exactly when the kind is plain.
            EXPECT_EQ(kind.summary().isEmpty(), kind.type == Type::Plain) << text.toStdString();
            // The warning is built only to run the link check on every random link; its text is
            // not compared.
            if (kind.type == Type::Url) checkLink(kind.url).warning();
        }
    }
}
