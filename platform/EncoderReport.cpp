/*
 * Translates the encoder's report into the interface language. text() splits the report at CR LF
 * and passes each line through line(), which looks for one of three known labels, strips any
 * surrounding brackets or a trailing "()" from the value, and translates both label and value.
 * title() translates a whole title when it is known. Anything not listed in kWords or kLabels
 * passes through unchanged.
 */
#include "EncoderReport.h"

#include <QCoreApplication>
#include <QStringList>

namespace report {

namespace {

// The words of the encoder's reports that are translated (see the header).
const char* const kWords[] = {
    QT_TRANSLATE_NOOP("EncoderReport", "程序运行异常提示"),
    QT_TRANSLATE_NOOP("EncoderReport", "二维码模块"),
    QT_TRANSLATE_NOOP("EncoderReport", "二维码类"),
    QT_TRANSLATE_NOOP("EncoderReport", "编码类"),
    QT_TRANSLATE_NOOP("EncoderReport", "编码"),
    QT_TRANSLATE_NOOP("EncoderReport", "创建二维码"),
    QT_TRANSLATE_NOOP("EncoderReport", "初始化二维码"),
    QT_TRANSLATE_NOOP("EncoderReport", "追加长度信息"),
    QT_TRANSLATE_NOOP("EncoderReport", "没有编码内容"),
    QT_TRANSLATE_NOOP("EncoderReport", "容错等级必须为L、M、Q、H四个之一。"),
    QT_TRANSLATE_NOOP("EncoderReport", "要添加信息过多"),
    QT_TRANSLATE_NOOP("EncoderReport", "无"),
};

const char* const kLabels[] = {
    QT_TRANSLATE_NOOP("EncoderReport", "异常来源："),
    QT_TRANSLATE_NOOP("EncoderReport", "方法名称："),
    QT_TRANSLATE_NOOP("EncoderReport", "异常信息："),
};

QString translated(const QString& word) {
    for (const char* w : kWords)
        if (word == QString::fromUtf8(w)) return QCoreApplication::translate("EncoderReport", w);
    return word;
}

// One line: its label, then its value (bracketed for the source, with "()" for
// the method), each translated when known.
QString line(const QString& text) {
    for (const char* label : kLabels) {
        const QString l = QString::fromUtf8(label);
        if (!text.startsWith(l)) continue;
        QString value = text.mid(l.size());
        QString before, after;
        // "[二维码模块]" yields "[", the word and "]"; "创建二维码()" yields the word and "()"; a value with
        // only an opening bracket stays whole.
        if (value.startsWith('[') && value.endsWith(']')) {
            before = QStringLiteral("[");
            after = QStringLiteral("]");
        } else if (value.endsWith(QLatin1String("()"))) {
            after = QStringLiteral("()");
        }
        value = value.mid(before.size(), value.size() - before.size() - after.size());
        return QCoreApplication::translate("EncoderReport", label) + before + translated(value) + after;
    }
    return text;
}

} // namespace

QString title(const std::string& title) {
    return translated(QString::fromStdString(title));
}

QString text(const std::string& text) {
    // Only CR LF separates lines; a lone LF stays inside its line, and join puts back the same
    // separators.
    QStringList lines = QString::fromStdString(text).split(QStringLiteral("\r\n"));
    for (QString& l : lines)
        l = line(l);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace report
