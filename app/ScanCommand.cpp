#include "ScanCommand.h"

#include "CameraModule.h"
#include "CommandText.h"

const cli::CommandSpec kScanSpec{
    "scan",
    "",
    "从摄像头识别二维码",
    "read QR symbols from a camera",
    "打开摄像头，把每个新的二维码（最近几秒内没有见过的内容）的文本写到标准输出，每个一行"
    "（反斜杠、TAB、CR、LF 写作 \\\\、\\t、\\r、\\n），直到按 Ctrl+C。消息写到标准错误。",
    "Open a camera and write the text of every new QR symbol (content not seen in the last few seconds) to "
    "standard output, one line each (backslash, TAB, CR and LF written \\\\, \\t, \\r and \\n), until "
    "Ctrl+C. "
    "Messages go to standard error.",
    {
        {{"camera"},
         "ID",
         "摄像头：--list 列出的编号、序号（从 0 起）或名称；默认为系统默认的摄像头",
         "the camera: an id --list shows, its position (from 0) or its name; the system's default camera "
         "when not given"},
        {{"once"}, nullptr, "读到第一个二维码后退出", "exit after the first symbol"},
        {{"json"},
         nullptr,
         "每个二维码一行 JSON：text、time、camera",
         "one JSON object per symbol and line: text, time, camera"},
        {{"list"}, nullptr, "列出摄像头（编号 TAB 名称）后退出", "list the cameras (id TAB name) and exit"},
    },
    0,
    0,
    "退出状态：0 --once 读到了二维码，或 --list；1 摄像头出错或没有摄像头；2 用法错误；130 Ctrl+C。",
    "Exit status: 0 a symbol read with --once, or --list; 1 a camera error or no camera; 2 usage error; "
    "130 Ctrl+C.",
};

int scanCommand(const QStringList& args, const cli::Io& io) {
    return camera_module::scan(kScanSpec, args, io);
}
