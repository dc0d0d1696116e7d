#pragma once
// The encoder's report in the interface language. In Chinese it stays exactly as
// the encoder wrote it; in English its title, the three lines' labels and the
// messages a user can meet (nothing to encode, a wrong level, a text too long for
// the count field) are translated; the messages of the encoder's inner checks,
// which no input reaches, stay as they are.

#include <QString>
#include <string>

namespace report {

QString title(const std::string& title);

// "异常来源：[…]\r\n方法名称：…()\r\n异常信息：…", translated line by line.
QString text(const std::string& text);

} // namespace report
