/*
 * Describes the scan command to the command-line parser: its help texts, its four options and its
 * exit statuses. It runs the command by handing that description, the arguments and the output
 * streams to the camera module.
 */
#include "ScanCommand.h"

#include "CameraModule.h"
#include "CommandText.h"

const cli::CommandSpec kScanSpec{
    "scan",
    "",
    QT_TRANSLATE_NOOP("CommandText", "从摄像头识别二维码"),
    QT_TRANSLATE_NOOP("CommandText",
                      "打开摄像头，把每个新的二维码（最近几秒内没有见过的内容）的文本写到标准输出，每个一行"
                      "（反斜杠、TAB、CR、LF 写作 \\\\、\\t、\\r、\\n），直到按 Ctrl+C。消息写到标准错误。"),
    {
        {{"camera"},
         "ID",
         QT_TRANSLATE_NOOP("CommandText",
                           "摄像头：--list 列出的编号、序号（从 0 起）或名称；默认为系统默认的摄像头")},
        {{"once"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "读到第一个二维码后退出")},
        {{"json"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "每个二维码一行 JSON：text、time、camera")},
        {{"list"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "列出摄像头（编号 TAB 名称）后退出")},
    },
    0,
    0,
    QT_TRANSLATE_NOOP(
        "CommandText",
        "退出状态：0 --once 读到了二维码，或 --list；1 摄像头出错或没有摄像头；2 用法错误；130 Ctrl+C。"),
};

int scanCommand(const QStringList& args, const cli::Io& io) {
    // The arguments are checked against kScanSpec inside the camera module, not here.
    return camera_module::scan(kScanSpec, args, io);
}
