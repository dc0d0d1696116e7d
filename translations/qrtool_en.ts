<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BatchCoreText</name>
    <message>
        <source>第 %1 行（%2）</source>
        <translation>line %1 (%2)</translation>
    </message>
    <message>
        <source>内容为空</source>
        <translation>empty content</translation>
    </message>
    <message>
        <source>内容只有空格</source>
        <translation>content of blanks only</translation>
    </message>
    <message>
        <source>内容过长（%1 字节，最多 %2 字节）</source>
        <translation>content too long (%1 bytes, at most %2 bytes)</translation>
    </message>
    <message>
        <source>无法编码（%1）</source>
        <translation>cannot be encoded (%1)</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1：文件名无效</source>
        <translation>%1: the file name is not valid</translation>
    </message>
    <message>
        <source>%1：生成引擎2未能生成二维码</source>
        <translation>%1: engine 2 made no symbol</translation>
    </message>
    <message>
        <source>%1：无法编码图片</source>
        <translation>%1: the picture could not be encoded</translation>
    </message>
    <message>
        <source>其余 %1 个文件未写入：%2</source>
        <translation>the other %1 files were not written: %2</translation>
    </message>
    <message>
        <source>%1：无法编码图片（%2）</source>
        <translation>%1: the picture could not be encoded (%2)</translation>
    </message>
    <message>
        <source>%1：不能替换正在读取的文件</source>
        <translation>%1: would replace a file being read</translation>
    </message>
    <message>
        <source>%1 个二维码可能无法扫描：</source>
        <translation>%1 symbols may not scan:</translation>
    </message>
</context>
<context>
    <name>BatchGenerateWindowText</name>
    <message>
        <source>有 %1 行没有文件名，生成时跳过（%2）</source>
        <translation>%1 rows have no file name and will be skipped (%2)</translation>
    </message>
    <message>
        <source>批量生成</source>
        <translation>Batch Generate</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>生成内容</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>导入文件</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>生成另存</source>
        <translation>Generate</translation>
    </message>
    <message>
        <source>导出模板</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>导入文件…</source>
        <translation>Import…</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>共 0 行</source>
        <translation>0 rows</translation>
    </message>
    <message>
        <source>共 %1 行</source>
        <translation>%1 rows</translation>
    </message>
    <message>
        <source>请选择文件</source>
        <translation>Please choose a file</translation>
    </message>
    <message>
        <source>默认跳过第一行，请注意数据不要从第一行开始</source>
        <translation>The first line is skipped as a header: do not start the data on the first line</translation>
    </message>
    <message>
        <source>无法读取 %1</source>
        <translation>Cannot read %1</translation>
    </message>
    <message>
        <source>已导入 %1 行</source>
        <translation>Imported %1 rows</translation>
    </message>
    <message>
        <source>选择另存的目录</source>
        <translation>Choose the folder to save into</translation>
    </message>
    <message>
        <source>请选择保存路径</source>
        <translation>Please choose where to save</translation>
    </message>
    <message>
        <source>正在生成…</source>
        <translation>Generating…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>已生成 %1 / %2</source>
        <translation>Generated %1 / %2</translation>
    </message>
    <message>
        <source>已取消：已生成 %1 个文件</source>
        <translation>Cancelled: %1 files generated</translation>
    </message>
    <message>
        <source>生成完成：已生成 %1 个文件</source>
        <translation>Done: %1 files generated</translation>
    </message>
    <message>
        <source>，%1 个失败</source>
        <translation>, %1 failed</translation>
    </message>
    <message>
        <source>，%1 个没有文件名而跳过</source>
        <translation>, %1 skipped for lack of a file name</translation>
    </message>
    <message>
        <source>……（共 %1 行，勾选“只显示失败的行”可查看）</source>
        <translation>… (%1 rows in all; check &quot;Failed rows only&quot; to see them)</translation>
    </message>
    <message>
        <source>已导出：%1</source>
        <translation>Exported: %1</translation>
    </message>
    <message>
        <source>要生成的行</source>
        <translation>Rows to generate</translation>
    </message>
    <message>
        <source>导入的文件名和生成内容；失败的行以红色显示，原因在提示中</source>
        <translation>The imported file names and contents; failed rows are red, with the reason as tooltip</translation>
    </message>
    <message>
        <source>生成标签页…</source>
        <translation>Make Label Sheet…</translation>
    </message>
    <message>
        <source>列表中没有行：请先导入文件</source>
        <translation>The list is empty: import a file first</translation>
    </message>
    <message>
        <source>请输入文件名</source>
        <translation>Please type a file name</translation>
    </message>
    <message>
        <source>保存失败：%1</source>
        <translation>Could not save: %1</translation>
    </message>
    <message>
        <source>已取消：标签页未保存</source>
        <translation>Cancelled: the label sheet was not saved</translation>
    </message>
    <message>
        <source>已保存标签页：%1（%2 个标签）</source>
        <translation>Label sheet saved: %1 (%2 labels)</translation>
    </message>
</context>
<context>
    <name>BatchLookText</name>
    <message>
        <source>图片无法读取</source>
        <translation>the picture cannot be read</translation>
    </message>
</context>
<context>
    <name>BatchPictureText</name>
    <message>
        <source>JPEG 编码器无法启动</source>
        <translation>the JPEG encoder could not start</translation>
    </message>
    <message>
        <source>JPEG 编码内存不足</source>
        <translation>out of memory while encoding JPEG</translation>
    </message>
    <message>
        <source>图片内存不足</source>
        <translation>out of memory for the picture</translation>
    </message>
    <message>
        <source>没有可编码的图片</source>
        <translation>no picture to encode</translation>
    </message>
    <message>
        <source>图片格式无法编码为 JPEG</source>
        <translation>the picture&apos;s format cannot be encoded as JPEG</translation>
    </message>
</context>
<context>
    <name>BatchRecognizeWindowText</name>
    <message>
        <source>图片 (*.jpg *.jpeg *.png *.gif *.tif *.tiff *.bmp *.webp *.JPG *.JPEG *.PNG *.GIF *.TIF *.TIFF *.BMP *.WEBP);;所有文件 (*)</source>
        <translation>Pictures (*.jpg *.jpeg *.png *.gif *.tif *.tiff *.bmp *.webp *.JPG *.JPEG *.PNG *.GIF *.TIF *.TIFF *.BMP *.WEBP);;All files (*)</translation>
    </message>
    <message>
        <source>批量识别</source>
        <translation>Batch Recognize</translation>
    </message>
    <message>
        <source>识别文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>文件路径</source>
        <translation>File</translation>
    </message>
    <message>
        <source>请拖入文件</source>
        <translation>Drop files here</translation>
    </message>
    <message>
        <source>识别</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>另存识别内容</source>
        <translation>Save as QR</translation>
    </message>
    <message>
        <source>清空列表</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>导出表格</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>添加文件…</source>
        <translation>Add Files…</translation>
    </message>
    <message>
        <source>添加文件夹…</source>
        <translation>Add Folder…</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>共 0 行</source>
        <translation>0 rows</translation>
    </message>
    <message>
        <source>共 %1 行</source>
        <translation>%1 rows</translation>
    </message>
    <message>
        <source>已添加 %1 个文件</source>
        <translation>Added %1 files</translation>
    </message>
    <message>
        <source>（%1 个不是图片，未添加）</source>
        <translation> (%1 not pictures, not added)</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Add Folder</translation>
    </message>
    <message>
        <source>剪贴板里没有文件或文件夹</source>
        <translation>The clipboard holds no files or folders</translation>
    </message>
    <message>
        <source>已删除 %1 行</source>
        <translation>Deleted %1 rows</translation>
    </message>
    <message>
        <source>正在识别…</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>正在识别 %1 / %2</source>
        <translation>Reading %1 / %2</translation>
    </message>
    <message>
        <source>识别已取消：%1 个成功，%2 个失败</source>
        <translation>Reading cancelled: %1 read, %2 failed</translation>
    </message>
    <message>
        <source>识别完成：%1 个成功，%2 个失败</source>
        <translation>Reading done: %1 read, %2 failed</translation>
    </message>
    <message>
        <source>已导出：%1</source>
        <translation>Exported: %1</translation>
    </message>
    <message>
        <source>正在另存识别内容，请等完成后再试</source>
        <translation>Still saving the symbols; please try again when it is done</translation>
    </message>
    <message>
        <source>还没有识别内容，请先按“识别”</source>
        <translation>Nothing recognised yet: press &quot;Read&quot; first</translation>
    </message>
    <message>
        <source>选择另存的目录</source>
        <translation>Choose the folder to save into</translation>
    </message>
    <message>
        <source>请选择保存路径</source>
        <translation>Please choose where to save</translation>
    </message>
    <message>
        <source>正在另存识别内容…</source>
        <translation>Saving symbols…</translation>
    </message>
    <message>
        <source>正在另存识别内容 %1 / %2</source>
        <translation>Saving symbols %1 / %2</translation>
    </message>
    <message>
        <source>另存已取消：已写入 %1 个文件</source>
        <translation>Saving cancelled: %1 files written</translation>
    </message>
    <message>
        <source>另存完成：已写入 %1 个文件</source>
        <translation>Saving done: %1 files written</translation>
    </message>
    <message>
        <source>，%1 个未写入：</source>
        <translation>, %1 not written:</translation>
    </message>
    <message>
        <source>……（共 %1 个）</source>
        <translation>… (%1 in all)</translation>
    </message>
    <message>
        <source>源文件与生成文件的对应：%1</source>
        <translation>Sources and files written: %1</translation>
    </message>
    <message>
        <source>要识别的文件</source>
        <translation>Files to read</translation>
    </message>
    <message>
        <source>识别文本和文件路径；失败的行以红色显示，原因在提示中</source>
        <translation>The recognised texts and file paths; failed rows are red, with the reason as tooltip</translation>
    </message>
</context>
<context>
    <name>BatchTableText</name>
    <message>
        <source>只显示失败的行</source>
        <translation>Failed rows only</translation>
    </message>
</context>
<context>
    <name>BlockJpegText</name>
    <message>
        <source>JPEG 平面数不对</source>
        <translation>wrong number of JPEG planes</translation>
    </message>
    <message>
        <source>图片尺寸超出 JPEG 范围</source>
        <translation>the picture is too large for JPEG</translation>
    </message>
    <message>
        <source>JPEG 色差平面尺寸不对</source>
        <translation>wrong size of a JPEG chroma plane</translation>
    </message>
    <message>
        <source>JPEG 平面无效</source>
        <translation>invalid JPEG plane</translation>
    </message>
    <message>
        <source>JPEG 编码器无法启动</source>
        <translation>the JPEG encoder could not start</translation>
    </message>
</context>
<context>
    <name>BoundedPictureText</name>
    <message>
        <source>文件不存在</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>无法打开文件（%1）</source>
        <translation>cannot open the file (%1)</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>文件太大（超过 256 MB）</source>
        <translation>the file is too large (over 256 MB)</translation>
    </message>
    <message>
        <source>无法打开文件</source>
        <translation>cannot open the file</translation>
    </message>
    <message>
        <source>图片太大（渐进式 JPEG %1 × %2 像素，最多 %3 万像素）</source>
        <translation>the picture is too large (a progressive JPEG of %1 × %2 pixels; at most %3 × 10,000 pixels)</translation>
    </message>
    <message>
        <source>不是可以读取的图片</source>
        <translation>not a picture that can be read</translation>
    </message>
    <message>
        <source>图片太大（%1 × %2 像素，最多 %3 万像素）</source>
        <translation>the picture is too large (%1 × %2 pixels; at most %3 × 10,000 pixels)</translation>
    </message>
    <message>
        <source>图片无法解码（%1）</source>
        <translation>the picture cannot be decoded (%1)</translation>
    </message>
    <message>
        <source>图片太大（超过 256 MB）</source>
        <translation>the picture is too large (over 256 MB)</translation>
    </message>
</context>
<context>
    <name>CameraFrameText</name>
    <message>
        <source>无法启动 JPEG 解码</source>
        <translation>cannot start the JPEG decoder</translation>
    </message>
    <message>
        <source>摄像头的 JPEG 画面无法读取：%1</source>
        <translation>the camera&apos;s JPEG frame cannot be read: %1</translation>
    </message>
    <message>
        <source>摄像头的 JPEG 画面过大（%1 × %2）</source>
        <translation>the camera&apos;s JPEG frame is too large (%1 × %2)</translation>
    </message>
    <message>
        <source>摄像头送来了空的画面</source>
        <translation>the camera sent an empty frame</translation>
    </message>
    <message>
        <source>摄像头的画面过大（%1 × %2）</source>
        <translation>the camera&apos;s frame is too large (%1 × %2)</translation>
    </message>
    <message>
        <source>摄像头的画面无法读取（格式 %1）</source>
        <translation>the camera&apos;s frame cannot be read (format %1)</translation>
    </message>
    <message>
        <source>摄像头的画面格式 %1 无法读取</source>
        <translation>the camera&apos;s frame format %1 cannot be read</translation>
    </message>
</context>
<context>
    <name>CameraSessionText</name>
    <message>
        <source>没有权限打开摄像头 %1：它属于 %2 组，你不在其中（sudo usermod -aG %2 $USER，然后重新登录）</source>
        <translation>No permission to open the camera %1: it belongs to the group %2, which you are not in (sudo usermod -aG %2 $USER, then log in again)</translation>
    </message>
    <message>
        <source>未找到摄像头</source>
        <translation>No camera found</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>摄像头“%1”正被另一个程序使用，请先关闭那个程序%2</source>
        <translation>The camera &quot;%1&quot; is in use by another program; close that program first%2</translation>
    </message>
    <message>
        <source>没有权限打开摄像头“%1”%2</source>
        <translation>No permission to open the camera &quot;%1&quot;%2</translation>
    </message>
    <message>
        <source>摄像头“%1”已断开%2</source>
        <translation>The camera &quot;%1&quot; was disconnected%2</translation>
    </message>
    <message>
        <source>摄像头“%1”给出的画面格式无法使用%2</source>
        <translation>The camera &quot;%1&quot; sends frames in a format that cannot be used%2</translation>
    </message>
    <message>
        <source>摄像头“%1”出错%2</source>
        <translation>The camera &quot;%1&quot; failed%2</translation>
    </message>
    <message>
        <source>摄像头“%1”没有送来画面（%2 秒）；它可能正被另一个程序使用，或者画面格式无法使用</source>
        <translation>The camera &quot;%1&quot; sent no picture (%2 s); another program may be using it, or its format cannot be used</translation>
    </message>
    <message>
        <source>摄像头“%1”已断开或不再送来画面</source>
        <translation>The camera &quot;%1&quot; was disconnected or stopped sending pictures</translation>
    </message>
    <message>
        <source>未找到所选的摄像头</source>
        <translation>The chosen camera was not found</translation>
    </message>
    <message>
        <source>摄像头“%1”给出的画面无法读取：%2</source>
        <translation>The camera &quot;%1&quot; sends pictures that cannot be read: %2</translation>
    </message>
    <message>
        <source>摄像头“%1”已断开</source>
        <translation>The camera &quot;%1&quot; was disconnected</translation>
    </message>
</context>
<context>
    <name>CameraWindowText</name>
    <message>
        <source>正在打开摄像头…</source>
        <translation>Opening the camera…</translation>
    </message>
    <message>
        <source>摄像头识别</source>
        <translation>Read from Camera</translation>
    </message>
    <message>
        <source>镜像</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>持续识别</source>
        <translation>Keep reading</translation>
    </message>
    <message>
        <source>识别到第一个就停止</source>
        <translation>Stop at the first</translation>
    </message>
    <message>
        <source>继续识别</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>摄像头：</source>
        <translation>Camera:</translation>
    </message>
    <message>
        <source>单击或按回车：放入主窗口</source>
        <translation>Click or press Enter: put it into the main window</translation>
    </message>
    <message>
        <source>正在识别</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>已识别到二维码，识别已停止</source>
        <translation>QR code read; reading stopped</translation>
    </message>
    <message>
        <source>正在识别：%1</source>
        <translation>Reading: %1</translation>
    </message>
    <message>
        <source>已识别：%1</source>
        <translation>Read: %1</translation>
    </message>
    <message>
        <source>摄像头</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>识别方式</source>
        <translation>Reading mode</translation>
    </message>
    <message>
        <source>识别到的二维码</source>
        <translation>QR codes read</translation>
    </message>
</context>
<context>
    <name>CanvasText</name>
    <message>
        <source>文件不存在</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>这是文件夹，不是图片文件</source>
        <translation>it is a folder, not a picture file</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>文件超过 64 MiB</source>
        <translation>the file is over 64 MiB</translation>
    </message>
    <message>
        <source>无法读取：%1</source>
        <translation>cannot read: %1</translation>
    </message>
    <message>
        <source>不是可读取的图片</source>
        <translation>not a picture that can be read</translation>
    </message>
    <message>
        <source>图片无法读取（过大或已损坏）</source>
        <translation>the picture cannot be read (too large or damaged)</translation>
    </message>
</context>
<context>
    <name>CaptureWindowText</name>
    <message>
        <source>无法截取屏幕。</source>
        <translation>Cannot capture the screen.</translation>
    </message>
    <message>
        <source>无法截取屏幕：当前桌面不允许程序读取屏幕画面（例如纯 Wayland 会话）。</source>
        <translation>Cannot capture the screen: this desktop does not let programs read the screen (a pure Wayland session, for example).</translation>
    </message>
    <message>
        <source>无法截取屏幕：无法建立临时文件夹。</source>
        <translation>Cannot capture the screen: no temporary folder could be made.</translation>
    </message>
    <message>
        <source>未选取区域：请按住鼠标左键拖出包含二维码的矩形。</source>
        <translation>No area chosen: hold the left button and drag a rectangle around the QR code.</translation>
    </message>
</context>
<context>
    <name>ClipboardPictureText</name>
    <message>
        <source>剪贴板中没有图片</source>
        <translation>The clipboard holds no picture</translation>
    </message>
    <message>
        <source>剪贴板中的图片无法使用：%1</source>
        <translation>The picture on the clipboard cannot be used: %1</translation>
    </message>
    <message>
        <source>无法写入临时文件</source>
        <translation>cannot write a temporary file</translation>
    </message>
    <message>
        <source>图片太大（%1 × %2 像素，最多 %3 万像素）</source>
        <translation>the picture is too large (%1 × %2 pixels; at most %3 × 10,000 pixels)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>剪贴板中没有图片：复制的文件都不是可以读取的图片（%1）</source>
        <translation>The clipboard holds no picture: none of the copied files is a picture that can be read (%1)</translation>
    </message>
</context>
<context>
    <name>CommandText</name>
    <message>
        <source>未知的选项 %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>%1 需要一个值</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>%1 不带值</source>
        <translation>%1 takes no value</translation>
    </message>
    <message>
        <source>用法：</source>
        <translation>Usage: </translation>
    </message>
    <message>
        <source>[选项] </source>
        <translation>[OPTIONS] </translation>
    </message>
    <message>
        <source>选项：</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>显示此帮助</source>
        <translation>show this help</translation>
    </message>
    <message>
        <source>详细说明：</source>
        <translation>More: </translation>
    </message>
    <message>
        <source>缺少参数 %1</source>
        <translation>missing %1</translation>
    </message>
    <message>
        <source>多余的参数 “%1”</source>
        <translation>unexpected argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>qrtool: 无法写入标准输出</source>
        <translation>qrtool: cannot write to standard output</translation>
    </message>
    <message>
        <source>未找到 QR 代码符号。</source>
        <translation>no QR symbol found</translation>
    </message>
    <message>
        <source>文件未找到！</source>
        <translation>file not found</translation>
    </message>
    <message>
        <source>读取文件时发生错误。</source>
        <translation>error while reading the file</translation>
    </message>
    <message>
        <source>无法读取此格式文件。</source>
        <translation>cannot read this file format</translation>
    </message>
    <message>
        <source>这是一个文件夹，不是图片文件。</source>
        <translation>it is a folder, not a picture file</translation>
    </message>
    <message>
        <source>识别库返回了未知的代码 %1</source>
        <translation>unknown decoder error %1</translation>
    </message>
    <message>
        <source>标准输入超过 64 MiB，不予识别</source>
        <translation>standard input holds more than 64 MiB; refused</translation>
    </message>
    <message>
        <source>无法写入临时文件：%1</source>
        <translation>cannot write a temporary file: %1</translation>
    </message>
    <message>
        <source>识别图片中的二维码</source>
        <translation>read the QR symbols of pictures</translation>
    </message>
    <message>
        <source>识别每个图片中的每个二维码，每个一行；多个文件时每行为 &quot;路径: 文本&quot;。FILE 为 &quot;-&quot; 时从标准输入读取图片。消息写到标准错误。</source>
        <translation>Read every QR symbol of every picture, one line each; with several files each line is &quot;path: text&quot;. FILE &quot;-&quot; reads the picture from standard input. Messages go to standard error.</translation>
    </message>
    <message>
        <source>只输出文本；只有一个二维码时不加换行</source>
        <translation>the texts only; no newline added when there is a single symbol</translation>
    </message>
    <message>
        <source>每个文件一行 JSON：path，symbols（text，已知时 position、version、level）或 error</source>
        <translation>one JSON object per file and line: path, symbols (text; position, version and level when known) or error</translation>
    </message>
    <message>
        <source>也识别剪贴板中的图片（需要显示）</source>
        <translation>also read the picture on the clipboard (needs a display)</translation>
    </message>
    <message>
        <source>退出状态：0 每个文件都有二维码；1 有文件无法读取；2 用法错误；4 有可读的文件中没有二维码。</source>
        <translation>Exit status: 0 every file held a symbol; 1 some file could not be read; 2 usage error; 4 some readable file held no symbol.</translation>
    </message>
    <message>
        <source>--raw 和 --json 不能同时使用</source>
        <translation>--raw and --json exclude each other</translation>
    </message>
    <message>
        <source>--clipboard 需要显示（DISPLAY 或 WAYLAND_DISPLAY）</source>
        <translation>--clipboard needs a display (DISPLAY or WAYLAND_DISPLAY)</translation>
    </message>
    <message>
        <source>剪贴板</source>
        <translation>clipboard</translation>
    </message>
    <message>
        <source>批量识别文件和文件夹中的图片，可导出 CSV、另存识别内容</source>
        <translation>recognise the pictures of files and folders; CSV export, saving the texts as symbols</translation>
    </message>
    <message>
        <source>识别文件和文件夹（含子文件夹）中扩展名为 jpg、jpeg、png、gif、tif、tiff、bmp、webp（不分大小写）的图片，按顺序逐行输出：文本&lt;TAB&gt;路径。文本和路径中的反斜杠、TAB、CR、LF 写作 \\、\t、\r、\n；无法识别的文件以消息为文本。</source>
        <translation>Recognise the pictures (extensions jpg, jpeg, png, gif, tif, tiff, bmp, webp in any case) in files and folders with their subfolders, one row per file in order: text&lt;TAB&gt;path. A backslash, TAB, CR or LF in the text or the path is written \\, \t, \r or \n; a file without a symbol has the message as its text.</translation>
    </message>
    <message>
        <source>每个文件一行 JSON（与 decode --json 相同）</source>
        <translation>one JSON object per file and line (as decode --json)</translation>
    </message>
    <message>
        <source>CSV 的编码，默认 gb18030；utf-8 带字节顺序标记（便于电子表格程序）</source>
        <translation>the CSV&apos;s encoding, gb18030 by default; utf-8 with a byte-order mark (for spreadsheet programs)</translation>
    </message>
    <message>
        <source>另存识别内容：为每个识别出的文本在 DIR 中生成 500 x 500 的 JPEG</source>
        <translation>save the recognised texts: a 500 x 500 JPEG of each in DIR</translation>
    </message>
    <message>
        <source>另存时的生成引擎，默认 1</source>
        <translation>the engine for --save-symbols, 1 by default</translation>
    </message>
    <message>
        <source>另存时在中心放置的 logo 图片</source>
        <translation>a logo picture for --save-symbols, laid over the centre</translation>
    </message>
    <message>
        <source>logo 边长（像素），1 到 500，默认 50</source>
        <translation>the logo&apos;s side in pixels, 1 to 500, 50 by default</translation>
    </message>
    <message>
        <source>不读回检查写出的二维码图片</source>
        <translation>do not read back the symbol pictures written</translation>
    </message>
    <message>
        <source>退出状态：0 全部识别（并写出）；1 有文件无法读取、没有二维码、文本无法编码、图片无法写出或写出的二维码读不回；2 用法错误。</source>
        <translation>Exit status: 0 everything recognised (and written); 1 some file could not be read or held no symbol, or some text could not be encoded, or some picture could not be written or does not read back; 2 usage error.</translation>
    </message>
    <message>
        <source>--engine 只能是 1 或 2</source>
        <translation>--engine takes 1 or 2</translation>
    </message>
    <message>
        <source>--logo-size 只能是 1 到 500 的整数</source>
        <translation>--logo-size takes a whole number from 1 to 500</translation>
    </message>
    <message>
        <source>无法读取 logo 图片 %1</source>
        <translation>cannot read the logo picture %1</translation>
    </message>
    <message>
        <source>已写入 %1 个，跳过 %2 个，失败 %3 个</source>
        <translation>written %1, skipped %2, failed %3</translation>
    </message>
    <message>
        <source>%1 个写出的二维码读不回，可能无法扫描：</source>
        <translation>%1 written symbols do not read back and may not scan:</translation>
    </message>
    <message>
        <source>--csv-encoding 只能是 gb18030 或 utf-8</source>
        <translation>--csv-encoding takes gb18030 or utf-8</translation>
    </message>
    <message>
        <source>--json 和 --csv - 不能同时使用</source>
        <translation>--json and --csv - exclude each other</translation>
    </message>
    <message>
        <source>--%1 只用于 --save-symbols</source>
        <translation>--%1 needs --save-symbols</translation>
    </message>
    <message>
        <source>无法读取文件夹 %1：%2</source>
        <translation>cannot read the folder %1: %2</translation>
    </message>
    <message>
        <source>扩展名筛选跳过了 %1 个文件（只读取 jpg、jpeg、png、gif、tif、tiff、bmp、webp）</source>
        <translation>the extension filter skipped %1 files (only jpg, jpeg, png, gif, tif, tiff, bmp and webp are read)</translation>
    </message>
    <message>
        <source>%1 是要识别的图片之一，不能写成 CSV</source>
        <translation>%1 is one of the pictures read; it is not overwritten with the CSV</translation>
    </message>
    <message>
        <source>已识别</source>
        <translation>recognised</translation>
    </message>
    <message>
        <source>无法创建文件夹 %1：%2</source>
        <translation>cannot create the folder %1: %2</translation>
    </message>
    <message>
        <source>已生成</source>
        <translation>generated</translation>
    </message>
    <message>
        <source>源文件与生成文件的对应：%1</source>
        <translation>sources and files written: %1</translation>
    </message>
    <message>
        <source>按 CSV 的每一行生成一张 JPEG 图片</source>
        <translation>make one JPEG picture per row of a CSV</translation>
    </message>
    <message>
        <source>为 CSV 的每一行（文件名,生成内容）生成一张 500 x 500 的 JPEG：OUTDIR/文件名.jpg。第一行默认是表头，跳过。</source>
        <translation>Make a 500 x 500 JPEG for every row (file name, content) of the CSV: OUTDIR/name.jpg. The first line is a header and is skipped unless --no-header is given.</translation>
    </message>
    <message>
        <source>按哪个引擎的方式放置二维码（二维码总由引擎1 生成），默认 1</source>
        <translation>place the symbol as this engine would (the symbol is always engine 1&apos;s), 1 by default</translation>
    </message>
    <message>
        <source>在中心放置的 logo 图片</source>
        <translation>a logo picture laid over the centre</translation>
    </message>
    <message>
        <source>第一行也是数据，不跳过</source>
        <translation>the first line is a row too, not a header</translation>
    </message>
    <message>
        <source>CSV 的编码，默认自动识别（有效的 UTF-8 按 UTF-8，其他按 GB18030）</source>
        <translation>the CSV&apos;s encoding; by default valid UTF-8 is read as UTF-8, anything else as GB18030</translation>
    </message>
    <message>
        <source>退出状态：0 全部写出；1 有行无法编码或写出、写出的二维码读不回或 CSV 无法读取；2 用法错误。</source>
        <translation>Exit status: 0 every row written; 1 some row not encoded, not written or not reading back, or the CSV could not be read; 2 usage error.</translation>
    </message>
    <message>
        <source>--encoding 只能是 utf-8 或 gb18030</source>
        <translation>--encoding takes utf-8 or gb18030</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1 不是有效的 UTF-8 文本</source>
        <translation>%1 is not valid UTF-8 text</translation>
    </message>
    <message>
        <source>有 %1 行没有文件名，已跳过（%2）</source>
        <translation>%1 rows have no file name and were skipped (%2)</translation>
    </message>
    <message>
        <source> [命令 ...] | [图片...]</source>
        <translation> [COMMAND ...] | [PICTURE...]</translation>
    </message>
    <message>
        <source>不带命令时打开主窗口；给出图片文件时打开主窗口并识别第一张图片。</source>
        <translation>Without a command, opens the main window; with picture files, opens it and recognises the first one.</translation>
    </message>
    <message>
        <source>命令：</source>
        <translation>Commands:</translation>
    </message>
    <message>
        <source>显示版本</source>
        <translation>show the version</translation>
    </message>
    <message>
        <source>每个命令的选项：qrtool COMMAND --help
</source>
        <translation>Options of each command: qrtool COMMAND --help
</translation>
    </message>
    <message>
        <source>退出状态：0 成功；1 有文件或行失败；2 用法错误或编码器报告；4 decode 没有找到二维码。
</source>
        <translation>Exit status: 0 success; 1 some file or row failed; 2 usage error or encoder report; 4 decode found no symbol.
</translation>
    </message>
    <message>
        <source>未知的命令 “%1”</source>
        <translation>unknown command &apos;%1&apos;</translation>
    </message>
    <message>
        <source>详细说明：qrtool --help</source>
        <translation>More: qrtool --help</translation>
    </message>
    <message>
        <source>生成 TEXT 的二维码。没有 TEXT 或 TEXT 为 &quot;-&quot; 时从标准输入读取文本（UTF-8）；以 &quot;-&quot; 开头的文本写在 -- 之后。</source>
        <translation>Make the QR symbol of TEXT. Without TEXT, or with &quot;-&quot;, the text (UTF-8) is read from standard input; a text that starts with &quot;-&quot; goes after --.</translation>
    </message>
    <message>
        <source>纠错等级，默认 Q</source>
        <translation>error-correction level, Q by default</translation>
    </message>
    <message>
        <source>图片边长（像素），默认 600，最大 10000；svg 为显示大小</source>
        <translation>picture side in pixels, 600 by default, at most 10000; for svg the shown size</translation>
    </message>
    <message>
        <source>生成引擎，默认 1；引擎2 只编码前 120 字节，只生成 bmp、png、jpg，不用 --level 和 --size</source>
        <translation>engine, 1 by default; engine 2 encodes the first 120 bytes only, makes bmp, png and jpg only and ignores --level and --size</translation>
    </message>
    <message>
        <source>以 # 和 . 打印模块矩阵（不含空白边），再打印版本、等级和掩模</source>
        <translation>print the module matrix as # and . (no quiet zone), then the version, level and mask</translation>
    </message>
    <message>
        <source>不读回检查写出的 bmp、png、jpg、svg 图片</source>
        <translation>do not read back the bmp, png, jpg or svg picture written</translation>
    </message>
    <message>
        <source>退出状态：0 已写出；1 无法写出，或写出的图片读不回（可能无法扫描）；2 用法错误或编码器报告（如文本过长）。</source>
        <translation>Exit status: 0 written; 1 could not write, or the picture written does not read back (it may not scan); 2 usage error or encoder report (such as a text too long).</translation>
    </message>
    <message>
        <source>--level 只能是 L、M、Q 或 H</source>
        <translation>--level takes L, M, Q or H</translation>
    </message>
    <message>
        <source>--size 只能是 1 到 %1 的整数</source>
        <translation>--size takes a whole number from 1 to %1</translation>
    </message>
    <message>
        <source>未知的类型 “%1”</source>
        <translation>unknown type &apos;%1&apos;</translation>
    </message>
    <message>
        <source>需要 -o FILE（&quot;-&quot; 为标准输出）、--type utf8 或 --matrix</source>
        <translation>needs -o FILE (&quot;-&quot; for standard output), --type utf8 or --matrix</translation>
    </message>
    <message>
        <source>引擎2 只生成 bmp、png 和 jpg 图片</source>
        <translation>engine 2 makes bmp, png and jpg pictures only</translation>
    </message>
    <message>
        <source>标准输入超过 1 MiB，不予编码：一个二维码最多容纳 2953 字节</source>
        <translation>standard input holds more than 1 MiB; refused: a QR symbol holds at most 2953 bytes</translation>
    </message>
    <message>
        <source>无法读取标准输入：%1</source>
        <translation>cannot read standard input: %1</translation>
    </message>
    <message>
        <source>标准输入不是 UTF-8 文本</source>
        <translation>standard input is not UTF-8 text</translation>
    </message>
    <message>
        <source>文本参数不是 UTF-8 文本</source>
        <translation>the text argument is not UTF-8 text</translation>
    </message>
    <message>
        <source>警告：引擎2 只编码前 %1 字节，文本有 %2 字节（GB18030）</source>
        <translation>warning: engine 2 encodes the first %1 bytes only; the text is %2 bytes (GB18030)</translation>
    </message>
    <message>
        <source>引擎2 没有生成图片</source>
        <translation>engine 2 made no picture</translation>
    </message>
    <message>
        <source>文本有 %1 字节；纠错等级 %2 最多容纳 %3 字节</source>
        <translation>text is %1 bytes; level %2 holds at most %3 bytes</translation>
    </message>
    <message>
        <source>列出、搜索或清除历史记录</source>
        <translation>list, search or clear the history</translation>
    </message>
    <message>
        <source>列出主窗口生成和识别过的内容以及批量任务，最新的在前，每条一行：时间&lt;TAB&gt;类型&lt;TAB&gt;来源&lt;TAB&gt;内容（字段中的反斜杠、TAB、换行写作 \\、\t、\n）。历史记录保存在 history.sqlite 中：便携布局下在程序旁边，安装后在 $XDG_DATA_HOME/qrtool/。消息写到标准错误。</source>
        <translation>List what the main window generated and recognised, and the batch runs, newest first, one line each: time&lt;TAB&gt;kind&lt;TAB&gt;source&lt;TAB&gt;text (backslash, TAB and line breaks in a field written as \\, \t, \n). The history is kept in history.sqlite: beside the program in the portable layout, else in $XDG_DATA_HOME/qrtool/. Messages go to standard error.</translation>
    </message>
    <message>
        <source>每条一行 JSON：id、time、kind（generated、recognised、batch-generated、batch-recognised）、text、source，生成的还有 engine、level，批量任务有 csv</source>
        <translation>one JSON object per entry and line: id, time, kind, text, source; engine and level for generated ones, csv for batch runs</translation>
    </message>
    <message>
        <source>只列出内容或来源中含有 TEXT 的条目（英文字母不分大小写）</source>
        <translation>only the entries whose text or source holds TEXT (ASCII letters in any case)</translation>
    </message>
    <message>
        <source>删除全部历史记录</source>
        <translation>delete the whole history</translation>
    </message>
    <message>
        <source>退出状态：0 成功；1 历史记录无法读取或写入；2 用法错误。</source>
        <translation>Exit status: 0 success; 1 the history could not be read or written; 2 usage error.</translation>
    </message>
    <message>
        <source>--clear 不能与 --json 或 --search 同时使用</source>
        <translation>--clear excludes --json and --search</translation>
    </message>
    <message>
        <source>无法清除历史记录：%1</source>
        <translation>cannot clear the history: %1</translation>
    </message>
    <message>
        <source>已清除 %1 条历史记录</source>
        <translation>%1 entries cleared</translation>
    </message>
    <message>
        <source>qrtool: 没有可用的显示（DISPLAY 或 WAYLAND_DISPLAY），无法打开窗口；命令行用法见 qrtool --help</source>
        <translation>qrtool: no display to open the window on (DISPLAY or WAYLAND_DISPLAY); for the command line see qrtool --help</translation>
    </message>
    <message>
        <source>qrtool: 未知的选项 %1</source>
        <translation>qrtool: unknown option %1</translation>
    </message>
    <message>
        <source>从摄像头识别二维码</source>
        <translation>read QR symbols from a camera</translation>
    </message>
    <message>
        <source>打开摄像头，把每个新的二维码（最近几秒内没有见过的内容）的文本写到标准输出，每个一行（反斜杠、TAB、CR、LF 写作 \\、\t、\r、\n），直到按 Ctrl+C。消息写到标准错误。</source>
        <translation>Open a camera and write the text of every new QR symbol (content not seen in the last few seconds) to standard output, one line each (backslash, TAB, CR and LF written \\, \t, \r and \n), until Ctrl+C. Messages go to standard error.</translation>
    </message>
    <message>
        <source>摄像头：--list 列出的编号、序号（从 0 起）或名称；默认为系统默认的摄像头</source>
        <translation>the camera: an id --list shows, its position (from 0) or its name; the system&apos;s default camera when not given</translation>
    </message>
    <message>
        <source>读到第一个二维码后退出</source>
        <translation>exit after the first symbol</translation>
    </message>
    <message>
        <source>每个二维码一行 JSON：text、time、camera</source>
        <translation>one JSON object per symbol and line: text, time, camera</translation>
    </message>
    <message>
        <source>列出摄像头（编号 TAB 名称）后退出</source>
        <translation>list the cameras (id TAB name) and exit</translation>
    </message>
    <message>
        <source>退出状态：0 --once 读到了二维码，或 --list；1 摄像头出错或没有摄像头；2 用法错误；130 Ctrl+C。</source>
        <translation>Exit status: 0 a symbol read with --once, or --list; 1 a camera error or no camera; 2 usage error; 130 Ctrl+C.</translation>
    </message>
    <message>
        <source>没有摄像头 “%1”（qrtool scan --list 列出摄像头）</source>
        <translation>no camera &apos;%1&apos; (qrtool scan --list lists them)</translation>
    </message>
    <message>
        <source>正在从 %1 识别（Ctrl+C 结束）</source>
        <translation>reading from %1 (Ctrl+C ends)</translation>
    </message>
    <message>
        <source>把结果写成 CSV 文件（&quot;识别内容,文件路径&quot;），&quot;-&quot; 为标准输出</source>
        <translation>write the rows as a CSV file (&quot;识别内容,文件路径&quot;), &quot;-&quot; for standard output</translation>
    </message>
    <message>
        <source>图片无法读取</source>
        <translation>the picture cannot be read</translation>
    </message>
    <message>
        <source>无法加载摄像头模块 %1：%2</source>
        <translation>cannot load the camera module %1: %2</translation>
    </message>
    <message>
        <source>摄像头模块 %1 缺少 %2</source>
        <translation>the camera module %1 lacks %2</translation>
    </message>
    <message>
        <source>每行图片的格式，默认 jpg（500 x 500，与窗口相同）</source>
        <translation>each row&apos;s picture format; jpg by default (500 x 500, as the window writes)</translation>
    </message>
    <message>
        <source>图片边长（像素，含空白边），默认 500</source>
        <translation>the picture&apos;s side in pixels (quiet zone included), 500 by default</translation>
    </message>
    <message>
        <source>空白边宽度（模块数），0 到 40，默认 4</source>
        <translation>the quiet zone in modules, 0 to 40, 4 by default</translation>
    </message>
    <message>
        <source>模块颜色，如 #1a237e</source>
        <translation>the modules&apos; colour, such as #1a237e</translation>
    </message>
    <message>
        <source>背景颜色；transparent 为透明（png、svg、pdf）</source>
        <translation>the background colour; transparent for none (png, svg, pdf)</translation>
    </message>
    <message>
        <source>在二维码下方加标注：CSV 第三列（标注），或二维码内容</source>
        <translation>a caption under each symbol: the CSV&apos;s third column (its caption), or the content</translation>
    </message>
    <message>
        <source>生成一份标签页 PDF：OUT 为 PDF 文件，每页 --grid 个标签，带裁切线</source>
        <translation>make one label sheet PDF: OUT is the PDF file, --grid labels a page, with cut marks</translation>
    </message>
    <message>
        <source>标签页每页的列数 x 行数，默认 4x6</source>
        <translation>labels across x down a sheet page, 4x6 by default</translation>
    </message>
    <message>
        <source>标签上二维码的边长（毫米），默认填满标签</source>
        <translation>the symbol&apos;s side on a label in millimetres; fills the label by default</translation>
    </message>
    <message>
        <source>标签页的页边距（毫米），默认 10</source>
        <translation>the sheet&apos;s page margin in millimetres, 10 by default</translation>
    </message>
    <message>
        <source>标签之间的间距（毫米），默认 5</source>
        <translation>the gap between labels in millimetres, 5 by default</translation>
    </message>
    <message>
        <source>标签页不画裁切线</source>
        <translation>no cut marks on the sheet</translation>
    </message>
    <message>
        <source>--format 只能是 jpg、png、bmp、svg 或 pdf</source>
        <translation>--format takes jpg, png, bmp, svg or pdf</translation>
    </message>
    <message>
        <source>--size 只能是 50 到 10000 的整数</source>
        <translation>--size takes a whole number from 50 to 10000</translation>
    </message>
    <message>
        <source>--margin 只能是 0 到 40 的整数</source>
        <translation>--margin takes a whole number from 0 to 40</translation>
    </message>
    <message>
        <source>--bg 的颜色写作 #rrggbb，或 transparent</source>
        <translation>--bg takes a colour as #rrggbb, or transparent</translation>
    </message>
    <message>
        <source>--fg 的颜色写作 #rrggbb</source>
        <translation>--fg takes a colour as #rrggbb</translation>
    </message>
    <message>
        <source>--grid、--symbol-mm、--page-margin-mm、--gap-mm、--no-cut-marks 需要 --sheet</source>
        <translation>--grid, --symbol-mm, --page-margin-mm, --gap-mm and --no-cut-marks need --sheet</translation>
    </message>
    <message>
        <source>--sheet 只能是 A4 或 Letter</source>
        <translation>--sheet takes A4 or Letter</translation>
    </message>
    <message>
        <source>--grid 写作 列x行，如 4x6（1 到 50）</source>
        <translation>--grid takes columns x rows, such as 4x6 (1 to 50)</translation>
    </message>
    <message>
        <source>--%1 只能是 %2 到 %3 的数</source>
        <translation>--%1 takes a number from %2 to %3</translation>
    </message>
    <message>
        <source>生成二维码图片（bmp、png、jpg、svg、pdf）或在终端中绘制</source>
        <translation>make a QR symbol picture (bmp, png, jpg, svg, pdf) or draw it in the terminal</translation>
    </message>
    <message>
        <source>写入 FILE，&quot;-&quot; 为标准输出；类型按扩展名：.bmp .png .jpg .jpeg .svg .pdf，&quot;-&quot; 为 png，其他为 bmp</source>
        <translation>write to FILE, &quot;-&quot; for standard output; the type follows the extension: .bmp .png .jpg .jpeg .svg .pdf, png for &quot;-&quot;, bmp for any other</translation>
    </message>
    <message>
        <source>bmp、png、jpg、svg、pdf，或在终端中用半块字符绘制：utf8（画浅色模块，适合深色背景）、utf8i（画深色模块）</source>
        <translation>bmp, png, jpg, svg, pdf, or drawn in the terminal with half blocks: utf8 (light modules drawn, for dark backgrounds) or utf8i (dark modules drawn)</translation>
    </message>
    <message>
        <source>模块颜色，如 #1a237e，默认黑色</source>
        <translation>the modules&apos; colour, such as #1a237e; black by default</translation>
    </message>
    <message>
        <source>背景颜色，默认白色；transparent 为透明（png、svg、pdf）</source>
        <translation>the background colour, white by default; transparent for none (png, svg, pdf)</translation>
    </message>
    <message>
        <source>打印尺寸：二维码边长（毫米，含空白边），像素数按 --dpi 计算</source>
        <translation>print size: the symbol&apos;s side in millimetres (quiet zone included); pixels follow from --dpi</translation>
    </message>
    <message>
        <source>打印分辨率，默认 300</source>
        <translation>print resolution, 300 by default</translation>
    </message>
    <message>
        <source>在二维码下方加一行文字</source>
        <translation>a line of text under the symbol</translation>
    </message>
    <message>
        <source>pdf 的页面：与二维码同大（默认），或 A4、Letter 居中</source>
        <translation>the pdf page: the symbol&apos;s size (default), or A4 or Letter with the symbol centred</translation>
    </message>
    <message>
        <source>--dpi 只能是 1 到 2400 的整数</source>
        <translation>--dpi takes a whole number from 1 to 2400</translation>
    </message>
    <message>
        <source>--mm 只能是 1 到 1000 的数</source>
        <translation>--mm takes a number from 1 to 1000</translation>
    </message>
    <message>
        <source>--mm 和 --dpi 得出 %1 像素，超出 1 到 %2</source>
        <translation>--mm at --dpi gives %1 pixels, not 1 to %2</translation>
    </message>
    <message>
        <source>--page 只能是 symbol、a4 或 letter</source>
        <translation>--page takes symbol, a4 or letter</translation>
    </message>
    <message>
        <source>pdf 需要 -o FILE</source>
        <translation>pdf needs -o FILE</translation>
    </message>
    <message>
        <source>引擎2 不用 --margin、--fg、--bg、--mm、--caption，也不生成 pdf</source>
        <translation>engine 2 takes no --margin, --fg, --bg, --mm or --caption and makes no pdf</translation>
    </message>
    <message>
        <source>无法生成图片</source>
        <translation>could not make the picture</translation>
    </message>
    <message>
        <source>--caption-column 只能是 3（第三列，标注）或 content</source>
        <translation>--caption-column takes 3 (the third column, its caption) or content</translation>
    </message>
</context>
<context>
    <name>ContentActionsText</name>
    <message>
        <source>无法连接 Wi-Fi：系统总线不可用</source>
        <translation>Cannot join the Wi-Fi network: the system bus is not available</translation>
    </message>
    <message>
        <source>无法连接 Wi-Fi “%1”：%2</source>
        <translation>Cannot join the Wi-Fi network &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>正在连接 Wi-Fi “%1”</source>
        <translation>Joining the Wi-Fi network &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>ContentBarText</name>
    <message>
        <source>打开链接</source>
        <translation>Open Link</translation>
    </message>
    <message>
        <source>复制密码</source>
        <translation>Copy Password</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>保存为联系人文件</source>
        <translation>Save Contact</translation>
    </message>
    <message>
        <source>写邮件</source>
        <translation>Write Mail</translation>
    </message>
    <message>
        <source>拨打电话</source>
        <translation>Call</translation>
    </message>
    <message>
        <source>发送短信</source>
        <translation>Send SMS</translation>
    </message>
    <message>
        <source>打开地图</source>
        <translation>Open Map</translation>
    </message>
    <message>
        <source>在浏览器中打开这个链接吗？

%1</source>
        <translation>Open this link in the browser?

%1</translation>
    </message>
    <message>
        <source>无法打开链接：没有可以打开它的程序</source>
        <translation>Cannot open the link: no program can open it</translation>
    </message>
    <message>
        <source>已复制密码</source>
        <translation>Password copied</translation>
    </message>
    <message>
        <source>正在请求连接…</source>
        <translation>Asking to connect…</translation>
    </message>
    <message>
        <source>联系人</source>
        <translation>contact</translation>
    </message>
    <message>
        <source>已保存：%1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>保存失败：%1（文件已存在）</source>
        <translation>Could not save: %1 (the file exists)</translation>
    </message>
    <message>
        <source>没有可以打开 %1 的程序</source>
        <translation>No program can open %1</translation>
    </message>
    <message>
        <source>%1&#x3000;%2</source>
        <translation>%1  %2</translation>
    </message>
</context>
<context>
    <name>ContentKindText</name>
    <message>
        <source>链接：%1</source>
        <translation>Link: %1</translation>
    </message>
    <message>
        <source>无密码</source>
        <translation>no password</translation>
    </message>
    <message>
        <source>，隐藏网络</source>
        <translation>, hidden network</translation>
    </message>
    <message>
        <source>Wi-Fi：%1（%2）</source>
        <translation>Wi-Fi: %1 (%2)</translation>
    </message>
    <message>
        <source>联系人：%1</source>
        <translation>Contact: %1</translation>
    </message>
    <message>
        <source>电子邮件：%1</source>
        <translation>E-mail: %1</translation>
    </message>
    <message>
        <source>电话：%1</source>
        <translation>Phone: %1</translation>
    </message>
    <message>
        <source>短信：%1</source>
        <translation>SMS: %1</translation>
    </message>
    <message>
        <source>位置：%1, %2</source>
        <translation>Place: %1, %2</translation>
    </message>
    <message>
        <source>注意：这个链接指向一个 IP 地址（%1），而不是网站名称。</source>
        <translation>Note: this link points to an IP address (%1), not to a site name.</translation>
    </message>
    <message>
        <source>注意：网站名称中有非英文字母，可能与其他网站的名称看起来相同。
显示为：%1
实际为：%2</source>
        <translation>Note: the site name holds non-English letters and may look like another site&apos;s name.
Shown as: %1
Actually: %2</translation>
    </message>
</context>
<context>
    <name>CsvText</name>
    <message>
        <source>请输入文件名</source>
        <translation>Please type a file name</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>第 %1 行等</source>
        <translation>
            <numerusform>line %1, …</numerusform>
            <numerusform>lines %1, …</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>第 %1 行</source>
        <translation>
            <numerusform>line %1</numerusform>
            <numerusform>lines %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>有 %1 行的引号没有配对（%2），这些行的字段已在行尾结束，请检查表格</source>
        <translation>
            <numerusform>%1 line has a quote that is never closed (%2); its field ended at the end of the line: please check the table</numerusform>
            <numerusform>%1 lines have a quote that is never closed (%2); their fields ended at the end of the line: please check the table</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>有 %1 行少于两个字段，已跳过（%2）</source>
        <translation>
            <numerusform>%1 line with fewer than two fields was skipped (%2)</numerusform>
            <numerusform>%1 lines with fewer than two fields were skipped (%2)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 行含有无法识别的字符，可能不是 UTF-8 或 GB18030</source>
        <translation>
            <numerusform>%1 line holds characters that cannot be read; the file may not be UTF-8 or GB18030</numerusform>
            <numerusform>%1 lines hold characters that cannot be read; the file may not be UTF-8 or GB18030</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DialogsText</name>
    <message>
        <source>二维码工具</source>
        <translation>QR Tool</translation>
    </message>
    <message>
        <source>保存失败：%1（%2）</source>
        <translation>Could not save: %1 (%2)</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
</context>
<context>
    <name>EncoderReport</name>
    <message>
        <source>程序运行异常提示</source>
        <translation>Program Error</translation>
    </message>
    <message>
        <source>二维码模块</source>
        <translation>QR module</translation>
    </message>
    <message>
        <source>二维码类</source>
        <translation>QrCode</translation>
    </message>
    <message>
        <source>编码</source>
        <translation>encode</translation>
    </message>
    <message>
        <source>创建二维码</source>
        <translation>createQrCode</translation>
    </message>
    <message>
        <source>初始化二维码</source>
        <translation>initQrCode</translation>
    </message>
    <message>
        <source>追加长度信息</source>
        <translation>appendLength</translation>
    </message>
    <message>
        <source>没有编码内容</source>
        <translation>nothing to encode</translation>
    </message>
    <message>
        <source>容错等级必须为L、M、Q、H四个之一。</source>
        <translation>The level must be L, M, Q or H.</translation>
    </message>
    <message>
        <source>要添加信息过多</source>
        <translation>too many characters for the count field</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>异常来源：</source>
        <translation>Source: </translation>
    </message>
    <message>
        <source>方法名称：</source>
        <translation>Method: </translation>
    </message>
    <message>
        <source>异常信息：</source>
        <translation>Message: </translation>
    </message>
    <message>
        <source>编码类</source>
        <translation>Encoder</translation>
    </message>
</context>
<context>
    <name>FileCollectorText</name>
    <message>
        <source>无法读取 %1 个文件夹：</source>
        <translation>Cannot read %1 folders:</translation>
    </message>
    <message>
        <source>
%1（%2）</source>
        <translation>
%1 (%2)</translation>
    </message>
</context>
<context>
    <name>HistoryText</name>
    <message>
        <source>生成</source>
        <translation>Generated</translation>
    </message>
    <message>
        <source>识别</source>
        <translation>Recognised</translation>
    </message>
    <message>
        <source>批量生成</source>
        <translation>Batch generated</translation>
    </message>
    <message>
        <source>批量识别</source>
        <translation>Batch recognised</translation>
    </message>
    <message>
        <source>截图</source>
        <translation>Screen</translation>
    </message>
    <message>
        <source>剪贴板</source>
        <translation>Clipboard</translation>
    </message>
    <message>
        <source>摄像头</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>不是文件</source>
        <translation>not a file</translation>
    </message>
    <message>
        <source>无法使用历史记录：%1</source>
        <translation>The history cannot be used: %1</translation>
    </message>
    <message>
        <source>
新的历史记录也无法使用：%1</source>
        <translation>
A new history cannot be used either: %1</translation>
    </message>
    <message>
        <source>历史记录文件 %1 无法使用（%2），也无法改名；本次运行不保存历史记录。</source>
        <translation>The history file %1 cannot be used (%2) nor renamed; this run keeps no history.</translation>
    </message>
    <message>
        <source>历史记录文件无法使用（%1），已改名为 %2，并新建了历史记录。</source>
        <translation>The history file could not be used (%1); it was renamed %2 and a new history was made.</translation>
    </message>
    <message>
        <source>无法使用历史记录：缺少 Qt 的 SQLite 驱动（软件包 libqt6sql6-sqlite）</source>
        <translation>The history cannot be used: Qt&apos;s SQLite driver is missing (package libqt6sql6-sqlite)</translation>
    </message>
    <message>
        <source>无法读写：%1</source>
        <translation>cannot read or write: %1</translation>
    </message>
    <message>
        <source>不是 SQLite 数据库：%1</source>
        <translation>not an SQLite database: %1</translation>
    </message>
    <message>
        <source>不是本程序的历史记录</source>
        <translation>not this program&apos;s history</translation>
    </message>
    <message>
        <source>文件已损坏：%1</source>
        <translation>the file is damaged: %1</translation>
    </message>
    <message>
        <source>文件已损坏</source>
        <translation>the file is damaged</translation>
    </message>
    <message>
        <source>无法写入：%1</source>
        <translation>cannot write: %1</translation>
    </message>
    <message>
        <source>批量生成 %1 行：已生成 %2 个，失败 %3 个</source>
        <translation>Batch generate of %1 rows: %2 generated, %3 failed</translation>
    </message>
    <message>
        <source>批量识别 %1 个文件：%2 个有二维码</source>
        <translation>Batch recognize of %1 files: %2 with a QR code</translation>
    </message>
</context>
<context>
    <name>HistoryWindowText</name>
    <message>
        <source>%1（引擎%2，%3）</source>
        <translation>%1 (engine %2, %3)</translation>
    </message>
    <message>
        <source>%1（CSV：%2）</source>
        <translation>%1 (CSV: %2)</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>来源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>历史记录</source>
        <translation>History</translation>
    </message>
    <message>
        <source>搜索内容或来源</source>
        <translation>Search content or source</translation>
    </message>
    <message>
        <source>复制文本</source>
        <translation>Copy Text</translation>
    </message>
    <message>
        <source>放回主窗口</source>
        <translation>Use Again</translation>
    </message>
    <message>
        <source>打开所在文件夹</source>
        <translation>Open Folder</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>全部清除</source>
        <translation>Clear All</translation>
    </message>
    <message>
        <source>（识别到的 Wi-Fi 密码等内容只在打开此项时保存）</source>
        <translation>(Wi-Fi passwords and the like read from codes are kept only while this is on)</translation>
    </message>
    <message>
        <source>最多保存</source>
        <translation>Keep at most</translation>
    </message>
    <message>
        <source> 条</source>
        <translation> entries</translation>
    </message>
    <message>
        <source>历史记录不可用</source>
        <translation>The history is not available</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>批量任务没有可放回的内容</source>
        <translation>A batch run has no content to use again</translation>
    </message>
    <message>
        <source>已放回主窗口</source>
        <translation>Put back into the main window</translation>
    </message>
    <message>
        <source>这一条没有来源文件</source>
        <translation>This entry has no source file</translation>
    </message>
    <message>
        <source>文件夹不存在：%1</source>
        <translation>The folder does not exist: %1</translation>
    </message>
    <message>
        <source>无法打开文件夹：%1</source>
        <translation>Cannot open the folder: %1</translation>
    </message>
    <message>
        <source>无法删除这一条历史记录：%1</source>
        <translation>Cannot delete this entry: %1</translation>
    </message>
    <message>
        <source>已删除</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>删除全部 %1 条历史记录吗？此操作无法撤销。</source>
        <translation>Delete all %1 history entries? This cannot be undone.</translation>
    </message>
    <message>
        <source>无法清除历史记录：%1</source>
        <translation>Cannot clear the history: %1</translation>
    </message>
    <message>
        <source>已清除全部历史记录</source>
        <translation>History cleared</translation>
    </message>
    <message>
        <source>保存历史记录</source>
        <translation>Keep History</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>只列出内容或来源中含有这段文字的条目</source>
        <translation>List only the entries whose content or source holds this text</translation>
    </message>
    <message>
        <source>历史记录列表</source>
        <translation>History entries</translation>
    </message>
    <message>
        <source>最多保存的条数</source>
        <translation>Most entries kept</translation>
    </message>
</context>
<context>
    <name>ImageFilesText</name>
    <message>
        <source>默认文件名或地址不能为空，请先设置
（菜单 设置 &gt; 默认保存位置）</source>
        <translation>The default file name or folder is empty; please set them first
(menu Settings &gt; Save Location)</translation>
    </message>
    <message>
        <source>保存失败：%1</source>
        <translation>Could not save: %1</translation>
    </message>
    <message>
        <source>请输入保存名字</source>
        <translation>Please type a file name</translation>
    </message>
    <message>
        <source>图片无法读取</source>
        <translation>the picture cannot be read</translation>
    </message>
</context>
<context>
    <name>LabelSheetText</name>
    <message>
        <source>每页的行数和列数须在 1 到 50 之间</source>
        <translation>the rows and columns of a page must be 1 to 50</translation>
    </message>
    <message>
        <source>页边距和间距太大：每个标签不足 5 毫米</source>
        <translation>the margins and gaps are too large: each label is under 5 mm</translation>
    </message>
    <message>
        <source>二维码边长 %1 毫米放不进 %2 × %3 毫米的标签</source>
        <translation>a %1 mm symbol does not fit a %2 × %3 mm label</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>二维码画板</source>
        <translation>QR canvas</translation>
    </message>
    <message>
        <source>显示生成的二维码和logo</source>
        <translation>Shows the QR code generated and the logo</translation>
    </message>
    <message>
        <source>二维码内容</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>要生成二维码的文字；Ctrl+Enter 生成，Ctrl+Tab 输入制表符</source>
        <translation>The text to make a QR code of; Ctrl+Enter generates, Ctrl+Tab types a tab</translation>
    </message>
    <message>
        <source>自动保存默认位置</source>
        <translation>Auto-save</translation>
    </message>
    <message>
        <source>生成后自动保存到 设置 &gt; 默认保存位置 中的文件夹</source>
        <translation>After generating, save into the folder of Settings &gt; Save Location</translation>
    </message>
    <message>
        <source>状态行</source>
        <translation>Status line</translation>
    </message>
    <message>
        <source>识别</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>识别图片文件中的二维码（Ctrl+O）</source>
        <translation>Read the QR code in a picture file (Ctrl+O)</translation>
    </message>
    <message>
        <source>截图识别</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>在屏幕上拖出矩形，识别其中的二维码</source>
        <translation>Drag a rectangle over the screen and read the QR code in it</translation>
    </message>
    <message>
        <source>生成</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>生成二维码（Ctrl+Enter）</source>
        <translation>Make the QR code (Ctrl+Enter)</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>把二维码保存为图片（Ctrl+S）</source>
        <translation>Save the QR code as a picture (Ctrl+S)</translation>
    </message>
    <message>
        <source>生成引擎1</source>
        <translation>Engine 1</translation>
    </message>
    <message>
        <source>生成引擎2</source>
        <translation>Engine 2</translation>
    </message>
    <message>
        <source>程序自己的编码器，Q 级纠错</source>
        <translation>The program&apos;s own encoder, error correction level Q</translation>
    </message>
    <message>
        <source>编码库，只编码前 120 字节</source>
        <translation>The library encoder; encodes the first 120 bytes only</translation>
    </message>
    <message>
        <source>生成logo二维码</source>
        <translation>Add logo</translation>
    </message>
    <message>
        <source>在二维码中央画上logo</source>
        <translation>Draw the logo over the centre of the QR code</translation>
    </message>
    <message>
        <source>logo的边长，40 到 100 像素</source>
        <translation>The logo&apos;s side, 40 to 100 pixels</translation>
    </message>
    <message>
        <source>大小调节</source>
        <translation>Logo size</translation>
    </message>
    <message>
        <source>上传logo文件</source>
        <translation>Choose Logo…</translation>
    </message>
    <message>
        <source>选择logo图片文件；也可以把图片拖到这一组上</source>
        <translation>Choose a logo picture; a picture can also be dropped on this group</translation>
    </message>
    <message>
        <source>高级</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>识别二维码</source>
        <translation>Read QR Code</translation>
    </message>
    <message>
        <source>批量识别</source>
        <translation>Batch Recognize</translation>
    </message>
    <message>
        <source>生成二维码</source>
        <translation>Generate QR Code</translation>
    </message>
    <message>
        <source>批量生成</source>
        <translation>Batch Generate</translation>
    </message>
    <message>
        <source>扫描二维码</source>
        <translation>From Pictures</translation>
    </message>
    <message>
        <source>从文本</source>
        <translation>From Text</translation>
    </message>
    <message>
        <source>复制二维码</source>
        <translation>Copy QR Code</translation>
    </message>
    <message>
        <source>识别剪贴板图片</source>
        <translation>Read Clipboard Picture</translation>
    </message>
    <message>
        <source>摄像头识别</source>
        <translation>Read from Camera</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>上传&amp;logo</source>
        <translation>Choose &amp;Logo…</translation>
    </message>
    <message>
        <source>默认保存位置</source>
        <translation>Save Location</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>System Default</translation>
    </message>
    <message>
        <source>无法保存设置：%1%2
本次运行中更改的设置在下次启动时不会保留。</source>
        <translation>Cannot save the settings: %1%2
Settings changed in this run will not be kept for the next start.</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>请输入要生成的内容</source>
        <translation>Please type the content to generate</translation>
    </message>
    <message>
        <source>生成引擎2未能生成二维码</source>
        <translation>Engine 2 made no QR code</translation>
    </message>
    <message>
        <source>引擎2只编码了前 %1 字节（内容共 %2 字节）</source>
        <translation>Engine 2 encoded only the first %1 bytes (of %2)</translation>
    </message>
    <message>
        <source>画板上仍是上一个二维码。</source>
        <translation> The canvas still shows the previous code.</translation>
    </message>
    <message>
        <source>未能生成：内容只有空白字符。</source>
        <translation>Not generated: the content is only blanks.</translation>
    </message>
    <message>
        <source>未能生成：编码器报告了错误。</source>
        <translation>Not generated: the encoder reported an error.</translation>
    </message>
    <message>
        <source>未画logo：还没有选择logo文件（设置 &gt; 上传logo）</source>
        <translation>No logo drawn: no logo chosen yet (Settings &gt; Choose Logo)</translation>
    </message>
    <message>
        <source>未画logo（%1）：</source>
        <translation>No logo drawn (%1): </translation>
    </message>
    <message>
        <source>带logo的二维码，内容：%1</source>
        <translation>QR code with a logo, content: %1</translation>
    </message>
    <message>
        <source>二维码，内容：%1</source>
        <translation>QR code, content: %1</translation>
    </message>
    <message>
        <source>注意：保存的图片可能无法扫描（%1）</source>
        <translation>Warning: the saved picture may not scan (%1)</translation>
    </message>
    <message>
        <source>已保存：</source>
        <translation>Saved: </translation>
    </message>
    <message>
        <source>%1 / %2 字节</source>
        <translation>%1 / %2 bytes</translation>
    </message>
    <message>
        <source>：引擎2只编码前 %1 字节</source>
        <translation>: engine 2 encodes only the first %1</translation>
    </message>
    <message>
        <source>画板上没有二维码，没有自动保存。</source>
        <translation>No QR code on the canvas; nothing saved.</translation>
    </message>
    <message>
        <source>画板上还没有二维码：请先输入内容并生成，再保存。</source>
        <translation>No QR code on the canvas yet: type the content and generate it first.</translation>
    </message>
    <message>
        <source>未能识别二维码。</source>
        <translation>No QR code read.</translation>
    </message>
    <message>
        <source>请输入保存名字</source>
        <translation>Please type a file name</translation>
    </message>
    <message>
        <source>选择logo文件</source>
        <translation>Choose a logo file</translation>
    </message>
    <message>
        <source>未选择文件</source>
        <translation>No file chosen</translation>
    </message>
    <message>
        <source>未使用此logo：</source>
        <translation>Logo not used: </translation>
    </message>
    <message>
        <source>原因：%1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>logo：</source>
        <translation>Logo: </translation>
    </message>
    <message>
        <source>画板上还没有二维码，没有复制。</source>
        <translation>No QR code on the canvas yet; nothing copied.</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>未使用logo：一次只能拖入一个logo文件。</source>
        <translation>Logo not used: drop one logo file at a time.</translation>
    </message>
    <message>
        <source>logo大小</source>
        <translation>Logo size</translation>
    </message>
    <message>
        <source>生成引擎</source>
        <translation>Engine</translation>
    </message>
    <message>
        <source>logo</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>更多生成选项…</source>
        <translation>More Options…</translation>
    </message>
    <message>
        <source>内容过长：%1 字节，生成引擎1 %3 级最多 %2 字节。</source>
        <translation>Too long: %1 bytes; engine 1 at level %3 holds %2.</translation>
    </message>
    <message>
        <source>内容过长：%1（生成引擎1 %2 级）</source>
        <translation>Too long: %1 (engine 1, level %2)</translation>
    </message>
</context>
<context>
    <name>MainWindowHistoryText</name>
    <message>
        <source>历史记录</source>
        <translation>History</translation>
    </message>
    <message>
        <source>生成特殊内容…</source>
        <translation>Special Content…</translation>
    </message>
    <message>
        <source>识别到的 Wi-Fi 密码等内容只在打开此项时保存</source>
        <translation>Wi-Fi passwords and the like read from codes are kept only while this is on</translation>
    </message>
    <message>
        <source>保存历史记录</source>
        <translation>Keep History</translation>
    </message>
</context>
<context>
    <name>Reasons</name>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>只读文件系统</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>文件名过长</source>
        <translation>the file name is too long</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>路径中有一部分不是文件夹</source>
        <translation>a part of the path is not a folder</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>文件已存在</source>
        <translation>the file exists</translation>
    </message>
    <message>
        <source>文件过大</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>读写设备出错</source>
        <translation>input/output error</translation>
    </message>
    <message>
        <source>文件名无效</source>
        <translation>the file name is not valid</translation>
    </message>
    <message>
        <source>符号链接过多</source>
        <translation>too many levels of symbolic links</translation>
    </message>
    <message>
        <source>打开的文件过多</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>文件正被使用</source>
        <translation>the file is busy</translation>
    </message>
    <message>
        <source>错误代码 %1</source>
        <translation>error code %1</translation>
    </message>
    <message>
        <source>文件夹不存在</source>
        <translation>the folder does not exist</translation>
    </message>
    <message>
        <source>文件只读</source>
        <translation>the file is read-only</translation>
    </message>
</context>
<context>
    <name>RecognizerText</name>
    <message>
        <source>图片太大，无法识别（文件最多 %1 MB；GIF、TIFF、BMP、WebP、隔行 PNG 和渐进式 JPEG 最多 %2 万像素，其他最多 %3 亿像素）。</source>
        <translation>The picture is too large to read (at most %1 MB a file; %2 × 10,000 pixels for GIF, TIFF, BMP, WebP, interlaced PNG and progressive JPEG, %3 × 100,000,000 for the others).</translation>
    </message>
    <message>
        <source>未找到 QR 代码符号。</source>
        <translation>No QR code found.</translation>
    </message>
    <message>
        <source>文件未找到！</source>
        <translation>File not found!</translation>
    </message>
    <message>
        <source>读取文件时发生错误。</source>
        <translation>An error occurred while reading the file.</translation>
    </message>
    <message>
        <source>无法读取此格式文件。</source>
        <translation>Cannot read files of this format.</translation>
    </message>
    <message>
        <source>这是一个文件夹，不是图片文件。</source>
        <translation>This is a folder, not a picture file.</translation>
    </message>
</context>
<context>
    <name>ScreenshotPortalText</name>
    <message>
        <source>无法截取屏幕：%1</source>
        <translation>Cannot capture the screen: %1</translation>
    </message>
    <message>
        <source>截屏服务给出的文件不在临时文件夹或图片文件夹中（%1）</source>
        <translation>the screenshot service gave a file outside the temporary and picture folders (%1)</translation>
    </message>
    <message>
        <source>桌面截屏服务在 %1 秒内没有回答。</source>
        <translation>the desktop&apos;s screenshot service did not answer within %1 s.</translation>
    </message>
    <message>
        <source>没有可用的桌面截屏服务（无法连接会话总线）。</source>
        <translation>no desktop screenshot service (cannot connect to the session bus).</translation>
    </message>
    <message>
        <source>没有可用的桌面截屏服务（%1）。</source>
        <translation>no desktop screenshot service (%1).</translation>
    </message>
    <message>
        <source>截屏请求被拒绝或取消。</source>
        <translation>the screenshot was refused or cancelled.</translation>
    </message>
    <message>
        <source>桌面截屏服务未能完成截屏。</source>
        <translation>the desktop&apos;s screenshot service could not take the screenshot.</translation>
    </message>
    <message>
        <source>截屏服务没有给出本地文件（%1）。</source>
        <translation>the screenshot service gave no local file (%1).</translation>
    </message>
    <message>
        <source>。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>截屏图片无法读取：%1（%2）。</source>
        <translation>the screenshot cannot be read: %1 (%2).</translation>
    </message>
</context>
<context>
    <name>SettingsWindowText</name>
    <message>
        <source>默认保存设置</source>
        <translation>Save Settings</translation>
    </message>
    <message>
        <source>默认保存地址</source>
        <translation>Save folder</translation>
    </message>
    <message>
        <source>自动保存的文件夹；输入后按 Enter 保存，或按“选择”</source>
        <translation>The folder for automatic saving; press Enter after typing, or &quot;Choose&quot;</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>选择默认保存地址</source>
        <translation>Choose the save folder</translation>
    </message>
    <message>
        <source>保存名字前缀</source>
        <translation>Name prefix</translation>
    </message>
    <message>
        <source>自动保存的文件名前缀；按“修改”保存</source>
        <translation>The file name prefix for automatic saving; press &quot;Change&quot; to store it</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>选择保存位置</source>
        <translation>Choose the save location</translation>
    </message>
    <message>
        <source>请输入完整的文件夹路径（以 / 开头）：%1</source>
        <translation>Please type a full folder path (starting with /): %1</translation>
    </message>
    <message>
        <source>文件夹不存在：%1
默认保存地址仍是：%2</source>
        <translation>The folder does not exist: %1
The save folder is still: %2</translation>
    </message>
    <message>
        <source>（未设置）</source>
        <translation>(not set)</translation>
    </message>
    <message>
        <source>不能为空</source>
        <translation>Cannot be empty</translation>
    </message>
    <message>
        <source>请输入文件名</source>
        <translation>Please type a file name</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>SharedObjectText</name>
    <message>
        <source>无法读取（%1）</source>
        <translation>cannot be read (%1)</translation>
    </message>
    <message>
        <source>文件已损坏（不完整）</source>
        <translation>the file is damaged (incomplete)</translation>
    </message>
    <message>
        <source>文件已损坏（不是共享库）</source>
        <translation>the file is damaged (not a shared library)</translation>
    </message>
    <message>
        <source>不是本机可用的共享库</source>
        <translation>not a shared library for this machine</translation>
    </message>
    <message>
        <source>文件已损坏（程序头不完整）</source>
        <translation>the file is damaged (program headers incomplete)</translation>
    </message>
    <message>
        <source>文件已损坏（被截断）</source>
        <translation>the file is damaged (cut short)</translation>
    </message>
</context>
<context>
    <name>SheetBatchText</name>
    <message>
        <source>%1：不能替换正在读取的文件</source>
        <translation>%1: the file being read is not replaced</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>二维码标签</source>
        <translation>QR labels</translation>
    </message>
    <message>
        <source>%1：无法生成 PDF</source>
        <translation>%1: the PDF could not be made</translation>
    </message>
    <message>
        <source>%1：没有可以生成的行</source>
        <translation>%1: no row to make</translation>
    </message>
</context>
<context>
    <name>SpecialContentDialogText</name>
    <message>
        <source>生成特殊内容</source>
        <translation>Special Content</translation>
    </message>
    <message>
        <source>网络名称</source>
        <translation>Network name</translation>
    </message>
    <message>
        <source>无密码</source>
        <translation>No password</translation>
    </message>
    <message>
        <source>加密方式</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>隐藏网络</source>
        <translation>Hidden network</translation>
    </message>
    <message>
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>电话</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>电子邮件</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Organisation</translation>
    </message>
    <message>
        <source>联系人</source>
        <translation>Contact</translation>
    </message>
    <message>
        <source>收件人</source>
        <translation>To</translation>
    </message>
    <message>
        <source>主题</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>正文</source>
        <translation>Body</translation>
    </message>
    <message>
        <source>网址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>链接</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>请输入%1</source>
        <translation>Please enter the %1</translation>
    </message>
    <message>
        <source>收件人的电子邮件地址</source>
        <translation>recipient&apos;s e-mail address</translation>
    </message>
</context>
<context>
    <name>SymbolCheckText</name>
    <message>
        <source>每个模块只有 %1 像素，少于 3 像素</source>
        <translation>each module is only %1 pixels, fewer than 3</translation>
    </message>
    <message>
        <source>logo遮住 %1 个模块，约为纠错能力的 %2%</source>
        <translation>the logo covers %1 modules, about %2% of what error correction restores</translation>
    </message>
    <message>
        <source>logo过大或内容过长</source>
        <translation>logo too large or content too long</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>注意：此二维码可能无法扫描（%1）</source>
        <translation>Warning: this QR code may not scan (%1)</translation>
    </message>
    <message>
        <source>提示：此二维码打印后可能难以扫描（%1）</source>
        <translation>Note: this QR code may be hard to scan when printed (%1)</translation>
    </message>
    <message>
        <source>无法载入 zbar，未能确认</source>
        <translation>zbar could not be loaded; not confirmed</translation>
    </message>
    <message>
        <source>颜色对比度只有 %1:1，低于 %2:1</source>
        <translation>the colour contrast is only %1:1, under %2:1</translation>
    </message>
    <message>
        <source>部分扫描器无法识别反色二维码</source>
        <translation>some scanners cannot read inverted symbols</translation>
    </message>
</context>
<context>
    <name>SymbolOptionsDialog</name>
    <message>
        <source>更多生成选项</source>
        <translation>More Options</translation>
    </message>
    <message>
        <source>L（约 7%）</source>
        <translation>L (about 7%)</translation>
    </message>
    <message>
        <source>M（约 15%）</source>
        <translation>M (about 15%)</translation>
    </message>
    <message>
        <source>Q（约 25%）</source>
        <translation>Q (about 25%)</translation>
    </message>
    <message>
        <source>H（约 30%）</source>
        <translation>H (about 30%)</translation>
    </message>
    <message>
        <source>纠错等级：</source>
        <translation>Error correction:</translation>
    </message>
    <message>
        <source> 个模块</source>
        <translation> modules</translation>
    </message>
    <message>
        <source>空白边：</source>
        <translation>Quiet zone:</translation>
    </message>
    <message>
        <source>模块颜色</source>
        <translation>Module colour</translation>
    </message>
    <message>
        <source>模块颜色：</source>
        <translation>Module colour:</translation>
    </message>
    <message>
        <source>背景颜色</source>
        <translation>Background colour</translation>
    </message>
    <message>
        <source>透明（PNG、SVG、PDF）</source>
        <translation>Transparent (PNG, SVG, PDF)</translation>
    </message>
    <message>
        <source>背景颜色：</source>
        <translation>Background colour:</translation>
    </message>
    <message>
        <source>像素</source>
        <translation>Pixels</translation>
    </message>
    <message>
        <source> 像素</source>
        <translation> px</translation>
    </message>
    <message>
        <source>保存尺寸：</source>
        <translation>Saved size:</translation>
    </message>
    <message>
        <source>打印尺寸</source>
        <translation>Print size</translation>
    </message>
    <message>
        <source> 毫米</source>
        <translation> mm</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>二维码内容</source>
        <translation>The content</translation>
    </message>
    <message>
        <source>自定义文字</source>
        <translation>Text of its own</translation>
    </message>
    <message>
        <source>下方标注：</source>
        <translation>Caption:</translation>
    </message>
    <message>
        <source>标注文字</source>
        <translation>Caption text</translation>
    </message>
    <message>
        <source>标注文字：</source>
        <translation>Caption text:</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>标注字体：</source>
        <translation>Caption font:</translation>
    </message>
    <message>
        <source>与二维码同大</source>
        <translation>The symbol&apos;s size</translation>
    </message>
    <message>
        <source>A4，二维码居中</source>
        <translation>A4, symbol centred</translation>
    </message>
    <message>
        <source>Letter，二维码居中</source>
        <translation>Letter, symbol centred</translation>
    </message>
    <message>
        <source>PDF 页面：</source>
        <translation>PDF page:</translation>
    </message>
    <message>
        <source>这些选项用于生成引擎1 的“生成”和“保存”；保存时按扩展名写出 PNG、JPEG、BMP、SVG 或 PDF。</source>
        <translation>These options apply to Generate and Save with engine 1; Save writes PNG, JPEG, BMP, SVG or PDF by the extension.</translation>
    </message>
    <message>
        <source>对比度 %1:1</source>
        <translation>Contrast %1:1</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
</context>
<context>
    <name>VendorLibraryText</name>
    <message>
        <source>无法加载 %1：%2</source>
        <translation>Cannot load %1: %2</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>cannot write %1</translation>
    </message>
    <message>
        <source>无法写入 %1（%2）</source>
        <translation>cannot write %1 (%2)</translation>
    </message>
    <message>
        <source>文件不存在（%1）</source>
        <translation>the file does not exist (%1)</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>未知原因</source>
        <translation>unknown reason</translation>
    </message>
    <message>
        <source>找不到函数 %1</source>
        <translation>function %1 not found</translation>
    </message>
</context>
</TS>
