#pragma once
// What a symbol's text is, when it is more than text: a link, a Wi-Fi network,
// a contact (vCard or MeCard), an e-mail, a phone number, a text message or a
// place; and the texts the generation forms write for them.
//
// A text that is none of these, or a malformed one (a Wi-Fi text without a
// network name, a vCard without a name, number or address, a link with blanks
// in it), is plain text.

#include <QString>
#include <QStringList>
#include <QUrl>

struct WifiNetwork {
    QString ssid;
    QString security; // "WPA", "WEP", "SAE", "nopass", or the symbol's own word upper-cased
    QString password;
    bool hidden = false;
};

struct Contact {
    QString name;
    QStringList phones;
    QStringList emails;
    QString organisation;
    QString url;
};

// A link and what its address hides.
struct LinkCheck {
    QString address;        // the whole address as it will be opened (ASCII, punycode host)
    QString host;           // the host as people read it (Unicode)
    QString asciiHost;      // the host as the network sees it (punycode for non-ASCII)
    bool ipHost = false;    // a numeric address instead of a name
    bool lookAlike = false; // non-ASCII or punycode letters in the host
    // "" or the warning shown before opening ("注意：…").
    QString warning() const;
};

struct ContentKind {
    enum class Type { Plain, Url, Wifi, Contact, Email, Phone, Sms, Geo };
    Type type = Type::Plain;
    QUrl url;         // Url (with the scheme added when the text had none), Email, Phone, Sms, Geo:
                      // the address the action opens
    WifiNetwork wifi; // Wifi
    Contact contact;  // Contact
    QString address;  // Email: the address; Phone, Sms: the number
    QString subject;  // Email
    QString body;     // Email, Sms
    double latitude = 0, longitude = 0; // Geo

    // The line shown under the content box ("" for plain text), e.g.
    // "Wi-Fi：MyNet（WPA）".
    QString summary() const;
};

// What text is. Never fails: anything not recognised is Plain.
ContentKind classify(const QString& text);

// The link's host in both spellings and its warnings; url must be http(s).
LinkCheck checkLink(const QUrl& url);

// The contact as a vCard 3.0 text (CR LF line ends), for a .vcf file.
QString vcardText(const Contact& contact);

// Generation: the texts the forms write into the content box.
// `\`, `;`, `,`, `:` and `"` are escaped with a backslash.
QString escapeWifiField(const QString& field);
QString wifiText(const WifiNetwork& network);
QString mailtoText(const QString& address, const QString& subject, const QString& body);
// A link as typed; "https://" is put before an address without a scheme.
QString linkText(const QString& typed);
