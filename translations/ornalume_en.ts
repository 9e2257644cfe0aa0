<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>EngineText</name>
    <message>
        <source>v</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>载入图片失败</source>
        <translation>Could not load picture</translation>
    </message>
    <message>
        <source>保存文件失败</source>
        <translation>Could not save file</translation>
    </message>
    <message>
        <source>处理图片失败</source>
        <translation>Could not process picture</translation>
    </message>
    <message>
        <source>原照片已保留, 输出另存为新文件名</source>
        <translation>Original photo kept; output saved under a new name</translation>
    </message>
    <message>
        <source>拍摄信息无法读取</source>
        <translation>Camera data unreadable</translation>
    </message>
    <message>
        <source>载入文件失败</source>
        <translation>Could not load file</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>File does not exist</translation>
    </message>
    <message>
        <source>没有访问权限</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>图片已损坏或格式不受支持</source>
        <translation>Picture damaged or format not supported</translation>
    </message>
    <message>
        <source>图片像素过多, 无法处理</source>
        <translation>Picture has too many pixels to process</translation>
    </message>
    <message>
        <source>边框图片无法载入</source>
        <translation>Frame picture could not be loaded</translation>
    </message>
    <message>
        <source>照片太小, 放不下Logo</source>
        <translation>Photo too small for the logo</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <source>文件名太长</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <source>保存文件夹不存在</source>
        <translation>Output folder does not exist</translation>
    </message>
    <message>
        <source>文件名无效</source>
        <translation>Invalid file name</translation>
    </message>
    <message>
        <source>无法写入文件</source>
        <translation>Could not write file</translation>
    </message>
    <message>
        <source>无可用的边框效果！</source>
        <translation>No frames available!</translation>
    </message>
    <message>
        <source>请先在文件列表中添加你准备处理的文件!</source>
        <translation>Please add the files you want to process to the file list first!</translation>
    </message>
    <message>
        <source>有文件操作未获成功, 请检查失败原因!</source>
        <translation>Some files could not be processed. Please check the reasons!</translation>
    </message>
    <message>
        <source>请输入新文件保存的路径!</source>
        <translation>Please enter the folder for the new files!</translation>
    </message>
    <message>
        <source>创建新文件保存路径失败, 请检查路径名是否正确!</source>
        <translation>Could not create the folder for the new files. Please check the folder name!</translation>
    </message>
    <message>
        <source>无损压缩</source>
        <translation>Lossless</translation>
    </message>
    <message>
        <source>压缩级别:</source>
        <translation>Compression level:</translation>
    </message>
    <message>
        <source>编码速度:</source>
        <translation>Encoding speed:</translation>
    </message>
    <message>
        <source>不超过</source>
        <translation>At most</translation>
    </message>
    <message>
        <source>无损格式不受大小限制</source>
        <translation>Lossless formats have no size limit</translation>
    </message>
    <message>
        <source>PNG文件压缩级别</source>
        <translation>PNG compression level</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>上居中</source>
        <translation>Top centre</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>左居中</source>
        <translation>Centre left</translation>
    </message>
    <message>
        <source>右居中</source>
        <translation>Centre right</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>下居中</source>
        <translation>Bottom centre</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
    <message numerus="yes">
        <source>已跳过%n个已在列表中的照片</source>
        <translation>
            <numerusform>Skipped %n photo already in the list</numerusform>
            <numerusform>Skipped %n photos already in the list</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>处理已取消, 已保存%n个文件。</source>
        <translation>
            <numerusform>Processing cancelled; %n file saved.</numerusform>
            <numerusform>Processing cancelled; %n files saved.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>处理完成, 已保存%n个文件。</source>
        <translation>
            <numerusform>Done: %n file saved.</numerusform>
            <numerusform>Done: %n files saved.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已保存%n个文件。</source>
        <translation>
            <numerusform>%n file saved.</numerusform>
            <numerusform>%n files saved.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已保存%n个文件, 失败%1个。</source>
        <translation>
            <numerusform>%n file saved, %1 failed.</numerusform>
            <numerusform>%n files saved, %1 failed.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已保存%n个文件, 未处理%1个。</source>
        <translation>
            <numerusform>%n file saved, %1 not processed.</numerusform>
            <numerusform>%n files saved, %1 not processed.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已保存%n个文件, 失败%1个, 未处理%2个。</source>
        <translation>
            <numerusform>%n file saved, %1 failed, %2 not processed.</numerusform>
            <numerusform>%n files saved, %1 failed, %2 not processed.</numerusform>
        </translation>
    </message>
    <message>
        <source>预计还需%1小时%2分</source>
        <translation>About %1 h %2 min left</translation>
    </message>
    <message>
        <source>预计还需%1分%2秒</source>
        <translation>About %1 min %2 s left</translation>
    </message>
    <message>
        <source>预计还需%1秒</source>
        <translation>About %1 s left</translation>
    </message>
    <message>
        <source>已按最低质量保存, 仍超过 %1 KB</source>
        <translation>Saved at the lowest quality, still over %1 KB</translation>
    </message>
    <message>
        <source>%1文件保存质量</source>
        <translation>%1 quality</translation>
    </message>
    <message>
        <source>操作前移除目的路径下的所有%1文件</source>
        <translation>First remove all %1 files from the output folder</translation>
    </message>
    <message>
        <source>(无)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>任务中的照片都不存在, 文件列表没有改变</source>
        <translation>None of the photos of the job exists; the file list is unchanged</translation>
    </message>
    <message>
        <source>不是 UTF-8 文本</source>
        <translation>not UTF-8 text</translation>
    </message>
    <message>
        <source>节的名称没有以 &quot;]&quot; 结束</source>
        <translation>the section name does not end in &quot;]&quot;</translation>
    </message>
    <message>
        <source>&quot;键=值&quot; 出现在第一个 [photo] 之前</source>
        <translation>&quot;key=value&quot; before the first [photo]</translation>
    </message>
    <message>
        <source>这张照片没有 &quot;path=&quot;</source>
        <translation>this photo has no &quot;path=&quot;</translation>
    </message>
    <message>
        <source>照片的路径是空的</source>
        <translation>the photo&apos;s path is empty</translation>
    </message>
    <message>
        <source>照片的路径里有空字符</source>
        <translation>the photo&apos;s path holds a null character</translation>
    </message>
    <message>
        <source>&quot;Version&quot; 出现了两次</source>
        <translation>&quot;Version&quot; appears twice</translation>
    </message>
    <message>
        <source>预设名称不能为空</source>
        <translation>The preset name must not be empty</translation>
    </message>
    <message>
        <source>预设名称太长</source>
        <translation>The preset name is too long</translation>
    </message>
    <message>
        <source>预设名称不是有效的文字</source>
        <translation>The preset name is not valid text</translation>
    </message>
    <message>
        <source>预设名称不能含有 &quot;..&quot;</source>
        <translation>The preset name must not contain &quot;..&quot;</translation>
    </message>
    <message>
        <source>预设名称不能以 &quot;.&quot; 开头</source>
        <translation>The preset name must not begin with &quot;.&quot;</translation>
    </message>
    <message>
        <source>预设名称不能以 &quot;.&quot; 或空格结尾</source>
        <translation>The preset name must not end in &quot;.&quot; or a space</translation>
    </message>
    <message>
        <source>预设名称不能含有控制字符</source>
        <translation>The preset name must not contain control characters</translation>
    </message>
    <message>
        <source>预设名称不能含有路径分隔符</source>
        <translation>The preset name must not contain a folder separator</translation>
    </message>
    <message>
        <source>预设名称不能含有 &lt; &gt; : &quot; | ? *</source>
        <translation>The preset name must not contain &lt; &gt; : &quot; | ? *</translation>
    </message>
    <message>
        <source>第 %1 行: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>不是 &quot;键=值&quot; 的形式: %1</source>
        <translation>not of the form &quot;key=value&quot;: %1</translation>
    </message>
    <message>
        <source>键 %1 在同一张照片里出现了两次</source>
        <translation>the key %1 appears twice for one photo</translation>
    </message>
    <message>
        <source>不是任务文件: 缺少首行 &quot;%1&quot;</source>
        <translation>not a job file: the first line &quot;%1&quot; is missing</translation>
    </message>
    <message>
        <source>不是任务文件: 首行应为 &quot;%1&quot;</source>
        <translation>not a job file: the first line should be &quot;%1&quot;</translation>
    </message>
    <message>
        <source>格式版本 %1 不是正整数</source>
        <translation>the format version %1 is not a positive whole number</translation>
    </message>
    <message>
        <source>任务文件的格式版本 %1 比本程序认识的 (%2) 新</source>
        <translation>the job file format version %1 is newer than this program knows (%2)</translation>
    </message>
    <message>
        <source>键 %1 的值里有无效的 &quot;\&quot; 转义</source>
        <translation>the value of the key %1 holds an invalid &quot;\&quot; escape</translation>
    </message>
    <message>
        <source>rotation 应为 0 到 3 的整数, 而不是 %1</source>
        <translation>rotation should be a whole number from 0 to 3, not %1</translation>
    </message>
    <message>
        <source>frame 应为 random、none 或边框定义的文件名 (*.ini), 而不是 %1</source>
        <translation>frame should be random, none or a frame definition&apos;s file name (*.ini), not %1</translation>
    </message>
    <message>
        <source>frame 只写边框定义的文件名, 不带文件夹: %1</source>
        <translation>frame takes only the frame definition&apos;s file name, without a folder: %1</translation>
    </message>
    <message>
        <source>logo 应为 none、unset 或 Logo 的文件名 (*.png), 而不是 %1</source>
        <translation>logo should be none, unset or a logo&apos;s file name (*.png), not %1</translation>
    </message>
    <message>
        <source>logo-position 应为 0 到 7 的整数或 unset, 而不是 %1</source>
        <translation>logo-position should be a whole number from 0 to 7 or unset, not %1</translation>
    </message>
    <message>
        <source>logo-on 应为 photo 或 border, 而不是 %1</source>
        <translation>logo-on should be photo or border, not %1</translation>
    </message>
    <message>
        <source>无法读取任务文件 %1</source>
        <translation>Could not read the job file %1</translation>
    </message>
    <message>
        <source>%1: 边框库中没有边框 %2</source>
        <translation>%1: the frame library has no frame %2</translation>
    </message>
    <message>
        <source>%1: Logo 库中没有 %2</source>
        <translation>%1: the logo library has no %2</translation>
    </message>
    <message>
        <source>%1 的值里有无效的 &quot;\&quot; 转义</source>
        <translation>the value of %1 holds an invalid &quot;\&quot; escape</translation>
    </message>
    <message>
        <source>%1 应为 0 或 1, 而不是 %2</source>
        <translation>%1 should be 0 or 1, not %2</translation>
    </message>
    <message>
        <source>%1 应为 %2 到 %3 的整数, 而不是 %4</source>
        <translation>%1 should be a whole number from %2 to %3, not %4</translation>
    </message>
    <message>
        <source>%1 应为 none、unset 或 Logo 的文件名 (*.png), 而不是 %2</source>
        <translation>%1 should be none, unset or a logo&apos;s file name (*.png), not %2</translation>
    </message>
    <message>
        <source>%1 里有空字符</source>
        <translation>%1 holds a null character</translation>
    </message>
    <message>
        <source>节 %1 出现了两次</source>
        <translation>the section %1 appears twice</translation>
    </message>
    <message>
        <source>&quot;Version&quot; 应为正整数, 而不是 %1</source>
        <translation>&quot;Version&quot; should be a positive whole number, not %1</translation>
    </message>
    <message>
        <source>预设的格式版本 %1 比本程序认识的 (%2) 新</source>
        <translation>the preset format version %1 is newer than this program knows (%2)</translation>
    </message>
    <message>
        <source>键 %1 出现了两次</source>
        <translation>the key %1 appears twice</translation>
    </message>
    <message>
        <source>不是预设文件: 没有 [%1] 节</source>
        <translation>not a preset file: there is no [%1] section</translation>
    </message>
    <message>
        <source>Logo 库中没有 %1, 缺省Logo未改变</source>
        <translation>The logo library has no %1; the default logo is unchanged</translation>
    </message>
    <message>
        <source>输出文件夹 %1 在本机不存在, 输出文件夹未改变</source>
        <translation>The output folder %1 does not exist on this computer; the output folder is unchanged</translation>
    </message>
    <message>
        <source>%1 是系统保留的名称</source>
        <translation>%1 is a name the system reserves</translation>
    </message>
    <message>
        <source>无法读取预设文件 %1</source>
        <translation>Could not read the preset file %1</translation>
    </message>
    <message>
        <source>无法创建文件夹 %1: %2</source>
        <translation>Could not create the folder %1: %2</translation>
    </message>
    <message>
        <source>%1 不是普通文件, 预设没有保存</source>
        <translation>%1 is not a plain file; the preset was not saved</translation>
    </message>
    <message>
        <source>无法保存预设 %1: %2</source>
        <translation>Could not save the preset %1: %2</translation>
    </message>
    <message>
        <source>预设 %1 不存在</source>
        <translation>The preset %1 does not exist</translation>
    </message>
    <message>
        <source>%1 是文件夹, 没有删除</source>
        <translation>%1 is a folder; nothing was deleted</translation>
    </message>
    <message>
        <source>无法删除 %1: %2</source>
        <translation>Could not delete %1: %2</translation>
    </message>
    <message>
        <source>HDR 增益图</source>
        <translation>HDR gain map</translation>
    </message>
    <message>
        <source>景深图</source>
        <translation>depth map</translation>
    </message>
    <message>
        <source>附加图片</source>
        <translation>extra picture</translation>
    </message>
    <message>
        <source>只输出了主图, 未输出文件中的%1</source>
        <translation>Only the main picture was written, not the file&apos;s %1</translation>
    </message>
    <message>
        <source>%1、%2</source>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>HintMessage</name>
    <message>
        <source>提 示</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>PhotoOpenDialog</name>
    <message>
        <source>添加新的图形文件</source>
        <translation>Add new picture files</translation>
    </message>
</context>
<context>
    <name>ornalume::BatchRunController</name>
    <message>
        <source>添加边框</source>
        <translation>Adding frames</translation>
    </message>
</context>
<context>
    <name>ornalume::ConfimOverwriteDlg</name>
    <message>
        <source>确认覆盖</source>
        <translation>Confirm overwrite</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>全否</source>
        <translation>No to all</translation>
    </message>
    <message>
        <source>全是</source>
        <translation>Yes to all</translation>
    </message>
    <message>
        <source>文件[%1]已经存在, 是否覆盖?</source>
        <translation>The file [%1] already exists. Overwrite it?</translation>
    </message>
    <message>
        <source>文件[%1]是列表中的原始照片, 覆盖后将无法恢复, 是否覆盖?</source>
        <translation>The file [%1] is an original photo of the list and cannot be recovered once overwritten. Overwrite it?</translation>
    </message>
</context>
<context>
    <name>ornalume::FieldTextsDialog</name>
    <message>
        <source>相机品牌</source>
        <translation>Camera make</translation>
    </message>
    <message>
        <source>相机型号</source>
        <translation>Camera model</translation>
    </message>
    <message>
        <source>镜头</source>
        <translation>Lens</translation>
    </message>
    <message>
        <source>焦距</source>
        <translation>Focal length</translation>
    </message>
    <message>
        <source>等效焦距</source>
        <translation>35 mm focal length</translation>
    </message>
    <message>
        <source>光圈</source>
        <translation>Aperture</translation>
    </message>
    <message>
        <source>快门</source>
        <translation>Shutter</translation>
    </message>
    <message>
        <source>感光度</source>
        <translation>ISO speed</translation>
    </message>
    <message>
        <source>曝光补偿</source>
        <translation>Exposure bias</translation>
    </message>
    <message>
        <source>拍摄时间</source>
        <translation>Date taken</translation>
    </message>
    <message>
        <source>作者</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>版权</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>固定字段</source>
        <translation>Fixed fields</translation>
    </message>
    <message>
        <source>勾选的字段在本批所有照片上都显示右边的文字，
代替照片自身记录的内容（如手动镜头、胶卷型号）。</source>
        <translation>Ticked fields show the text on the right on every photo of this batch,
instead of what the photo itself records (a manual lens, a film stock).</translation>
    </message>
    <message>
        <source>固定字段列表</source>
        <translation>Fixed field list</translation>
    </message>
    <message>
        <source>字段</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>固定文字</source>
        <translation>Fixed text</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ornalume::ProcessHintDialog</name>
    <message>
        <source>添加边框</source>
        <translation>Adding frames</translation>
    </message>
    <message>
        <source>正在处理文件：</source>
        <translation>Processing file:</translation>
    </message>
    <message>
        <source>处理进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ornalume::RunSummaryDialog</name>
    <message>
        <source>提 示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>失败的文件及原因</source>
        <translation>Failed files and reasons</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>处理结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>打开输出文件夹</source>
        <translation>Open output folder</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ornalume::TFrmAbout</name>
    <message>
        <source>确&#x3000;定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>访问主页</source>
        <translation>Home page</translation>
    </message>
    <message>
        <source>边框库：
</source>
        <translation>Frame library:
</translation>
    </message>
</context>
<context>
    <name>ornalume::TFrmOrnalume_Main</name>
    <message>
        <source>缩略图</source>
        <translation>Thumbnail</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>列表中有手动设置的选项, 确定清空吗?</source>
        <translation>The list holds choices made by hand. Clear it anyway?</translation>
    </message>
    <message>
        <source>缩略图: %1</source>
        <translation>Thumbnail: %1</translation>
    </message>
    <message>
        <source>文件列表</source>
        <translation>File list</translation>
    </message>
    <message>
        <source>      路径名</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>         文 件 名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>边框名称</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>处理结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>将一个新文件添加进文件列表</source>
        <translation>Add new files to the file list</translation>
    </message>
    <message>
        <source>去除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>将一个文件从文件列表中移除</source>
        <translation>Remove a file from the file list</translation>
    </message>
    <message>
        <source>精简</source>
        <translation>Tidy</translation>
    </message>
    <message>
        <source>将已处理成功的文件从文件列表中移除</source>
        <translation>Remove the successfully processed files from the file list</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>将文件列表清空</source>
        <translation>Empty the file list</translation>
    </message>
    <message>
        <source>边框列表</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>下幅图片</source>
        <translation>Next photo</translation>
    </message>
    <message>
        <source>设置为&quot;我的最爱&quot;</source>
        <translation>Add to &quot;Favourites&quot;</translation>
    </message>
    <message>
        <source>重命名边框名称</source>
        <translation>Rename frame</translation>
    </message>
    <message>
        <source>勾选该项，Logo显示在图像上，
去除勾选，Logo显示在边框上。</source>
        <translation>Ticked, the logo is shown on the picture;
unticked, it is shown on the frame.</translation>
    </message>
    <message>
        <source>名称:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>位置:</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>图像上</source>
        <translation>On picture</translation>
    </message>
    <message>
        <source>缺省Logo设置</source>
        <translation>Default logo</translation>
    </message>
    <message>
        <source>当前照片Logo设置</source>
        <translation>Logo of this photo</translation>
    </message>
    <message>
        <source>缺省Logo名称</source>
        <translation>Default logo name</translation>
    </message>
    <message>
        <source>缺省Logo位置</source>
        <translation>Default logo position</translation>
    </message>
    <message>
        <source>缺省Logo放在图像上</source>
        <translation>Default logo on the picture</translation>
    </message>
    <message>
        <source>当前照片Logo名称</source>
        <translation>Logo name of this photo</translation>
    </message>
    <message>
        <source>当前照片Logo位置</source>
        <translation>Logo position of this photo</translation>
    </message>
    <message>
        <source>当前照片Logo放在图像上</source>
        <translation>Logo of this photo on the picture</translation>
    </message>
    <message>
        <source>大小:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>Logo大小</source>
        <translation>Logo size</translation>
    </message>
    <message>
        <source>Logo的宽度占照片宽度的比例；原始大小即Logo文件本身的尺寸</source>
        <translation>The logo&apos;s width as a share of the photo&apos;s width; original size is the logo file&apos;s own size</translation>
    </message>
    <message>
        <source>原始大小</source>
        <translation>Original size</translation>
    </message>
    <message>
        <source>旋转:</source>
        <translation>Rotate:</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>不旋转</source>
        <translation>None</translation>
    </message>
    <message>
        <source>顺90度</source>
        <translation>90° right</translation>
    </message>
    <message>
        <source>顺180度</source>
        <translation>180°</translation>
    </message>
    <message>
        <source>逆90度</source>
        <translation>90° left</translation>
    </message>
    <message>
        <source>下图</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>载入下幅照片进行设置</source>
        <translation>Load the next photo to set it up</translation>
    </message>
    <message>
        <source>按拍摄方向摆正</source>
        <translation>Upright by camera</translation>
    </message>
    <message>
        <source>按相机记录的拍摄方向把照片摆正，再按&quot;旋转&quot;转动</source>
        <translation>Turn the photo upright as the camera recorded it, then apply &quot;Rotate&quot;</translation>
    </message>
    <message>
        <source>Logo与文字设置的滚动条</source>
        <translation>Scroll bar of the logo and text settings</translation>
    </message>
    <message>
        <source>Logo与文字设置的横向滚动条</source>
        <translation>Horizontal scroll bar of the logo and text settings</translation>
    </message>
    <message>
        <source>随机指派</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>对没有设置的照片随机指派边框效果</source>
        <translation>Give the photos without a frame a random frame</translation>
    </message>
    <message>
        <source>开始处理</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>开始进行处理</source>
        <translation>Start processing</translation>
    </message>
    <message>
        <source>退&#x3000;&#x3000;出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>退出系统</source>
        <translation>Exit the program</translation>
    </message>
    <message>
        <source>关&#x3000;&#x3000;于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>按输出效果预览</source>
        <translation>Preview as exported</translation>
    </message>
    <message>
        <source>先显示快速预览，随后换成按当前导出选项处理后的真实效果（边框与Logo的真实比例）</source>
        <translation>Show a quick preview first, then the true result with the current export options (true proportions of frame and logo)</translation>
    </message>
    <message>
        <source>图片载入进度</source>
        <translation>Picture loading progress</translation>
    </message>
    <message>
        <source>整幅照片的尺寸及颜色深度</source>
        <translation>Size and colour depth of the whole photo</translation>
    </message>
    <message>
        <source>当前处理的文件序号/总文件数</source>
        <translation>Number of the current file / number of files</translation>
    </message>
    <message>
        <source>(无)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>取消&quot;我的最爱&quot;设置</source>
        <translation>Remove from &quot;Favourites&quot;</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>请先在文件列表区选定需要移除的文件!</source>
        <translation>Please select the file to remove in the file list first!</translation>
    </message>
    <message>
        <source>载入文件失败</source>
        <translation>Could not load file</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>文字模板</source>
        <translation>Text template</translation>
    </message>
    <message>
        <source>如 {Model} {FNumber} {ExposureTime}</source>
        <translation>e.g. {Model} {FNumber} {ExposureTime}</translation>
    </message>
    <message>
        <source>照片上显示的文字，大括号里的字段取自照片的拍摄信息：
{Make} {Model} {Lens} {FocalLength} {FocalLength35} {FNumber} {ExposureTime} {ISO}
{ExposureBias} {Date} {DateTimeOriginal:%Y年%-m月%-d日} {Artist} {Copyright}
{Description} {GPS} {FileName} {Width} {Height}
空着的字段连同它前面的分隔符（空格、·、|）一起略去；[ISO {ISO}] 这样的方括号成一组。
清空模板即不显示文字。</source>
        <translation>The text shown on the photo; fields in braces come from the photo&apos;s camera data:
{Make} {Model} {Lens} {FocalLength} {FocalLength35} {FNumber} {ExposureTime} {ISO}
{ExposureBias} {Date} {DateTimeOriginal:%d %B %Y} {Artist} {Copyright}
{Description} {GPS} {FileName} {Width} {Height}
An empty field is left out together with the separator before it (space, ·, |); square brackets such as [ISO {ISO}] make a group.
An empty template shows no text.</translation>
    </message>
    <message>
        <source>文字位置</source>
        <translation>Text position</translation>
    </message>
    <message>
        <source>平铺</source>
        <translation>Tiled</translation>
    </message>
    <message>
        <source>与Logo相同的八个位置，或斜向平铺满整幅照片</source>
        <translation>The same eight positions as the logo, or tiled diagonally over the whole photo</translation>
    </message>
    <message>
        <source>文字颜色</source>
        <translation>Text colour</translation>
    </message>
    <message>
        <source>文字大小</source>
        <translation>Text size</translation>
    </message>
    <message>
        <source>字高占照片短边的比例，大小不一的照片上看起来一样大</source>
        <translation>The letter height as a share of the photo&apos;s short side, so it looks the same on photos of any size</translation>
    </message>
    <message>
        <source>文字不透明度</source>
        <translation>Text opacity</translation>
    </message>
    <message>
        <source>不透明度：100 % 完全遮住照片，越小越透明</source>
        <translation>Opacity: 100 % covers the photo completely; the lower, the more transparent</translation>
    </message>
    <message>
        <source>粗体</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>文字粗体</source>
        <translation>Bold text</translation>
    </message>
    <message>
        <source>阴影</source>
        <translation>Shadow</translation>
    </message>
    <message>
        <source>文字阴影</source>
        <translation>Text shadow</translation>
    </message>
    <message>
        <source>文字下方加一层柔和的阴影，亮处也看得清</source>
        <translation>A soft shadow under the text keeps it readable on bright parts</translation>
    </message>
    <message>
        <source>固定字段…</source>
        <translation>Fixed fields…</translation>
    </message>
    <message>
        <source>固定字段</source>
        <translation>Fixed fields</translation>
    </message>
    <message>
        <source>为本批照片的字段指定固定文字，如手动镜头、胶卷型号</source>
        <translation>Give fields a fixed text for this batch&apos;s photos, such as a manual lens or a film stock</translation>
    </message>
    <message>
        <source>不透明:</source>
        <translation>Opacity:</translation>
    </message>
    <message>
        <source>固定字段 (%1)…</source>
        <translation>Fixed fields (%1)…</translation>
    </message>
    <message>
        <source>任务</source>
        <translation>Job</translation>
    </message>
    <message>
        <source>保存或打开照片列表及每张照片的设置</source>
        <translation>Save or open the photo list with each photo&apos;s settings</translation>
    </message>
    <message>
        <source>打开任务...</source>
        <translation>Open job...</translation>
    </message>
    <message>
        <source>保存任务...</source>
        <translation>Save job...</translation>
    </message>
    <message>
        <source>预设:</source>
        <translation>Preset:</translation>
    </message>
    <message>
        <source>(未选)</source>
        <translation>(none chosen)</translation>
    </message>
    <message>
        <source>选择一个预设: 照片效果、缺省Logo、文字和输出选项</source>
        <translation>Choose a preset: photo look, default logo, text and output options</translation>
    </message>
    <message>
        <source>预设</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>把当前的照片效果、缺省Logo、文字和输出选项保存为预设</source>
        <translation>Save the current photo look, default logo, text and output options as a preset</translation>
    </message>
    <message>
        <source>删</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>删除选中的预设</source>
        <translation>Delete the chosen preset</translation>
    </message>
    <message>
        <source>保存预设</source>
        <translation>Save preset</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Delete preset</translation>
    </message>
    <message>
        <source>保存任务</source>
        <translation>Save job</translation>
    </message>
    <message>
        <source>文件列表是空的, 没有可保存的任务。</source>
        <translation>The file list is empty: there is no job to save.</translation>
    </message>
    <message>
        <source>任务文件 (*.ornalume)</source>
        <translation>Job files (*.ornalume)</translation>
    </message>
    <message>
        <source>任务没有保存:
%1</source>
        <translation>The job was not saved:
%1</translation>
    </message>
    <message>
        <source>打开任务</source>
        <translation>Open job</translation>
    </message>
    <message>
        <source>任务文件 (*.ornalume);;所有文件 (*)</source>
        <translation>Job files (*.ornalume);;All files (*)</translation>
    </message>
    <message>
        <source>打开任务将替换当前的文件列表, 列表中照片的设置将会丢失。是否继续?</source>
        <translation>Opening a job replaces the current file list, and the settings of its photos will be lost. Continue?</translation>
    </message>
    <message>
        <source>任务没有打开:
%1</source>
        <translation>The job was not opened:
%1</translation>
    </message>
    <message>
        <source>以下照片不存在, 没有加入列表:</source>
        <translation>These photos do not exist and were not added to the list:</translation>
    </message>
    <message>
        <source>以下设置无法还原, 照片按缺省设置处理:</source>
        <translation>These settings could not be restored; the photos use the default settings:</translation>
    </message>
    <message>
        <source>预设&quot;%1&quot;未能完全采用:</source>
        <translation>The preset &quot;%1&quot; could not be applied in full:</translation>
    </message>
    <message>
        <source>预设名称:</source>
        <translation>Preset name:</translation>
    </message>
    <message>
        <source>预设&quot;%1&quot;已经存在, 是否覆盖?</source>
        <translation>The preset &quot;%1&quot; already exists. Overwrite it?</translation>
    </message>
    <message>
        <source>请先选择要删除的预设。</source>
        <translation>Please choose the preset to delete first.</translation>
    </message>
    <message>
        <source>是否删除预设&quot;%1&quot;?</source>
        <translation>Delete the preset &quot;%1&quot;?</translation>
    </message>
</context>
<context>
    <name>ornalume::TFrmOrnalume_ProcOptions</name>
    <message>
        <source>图片导出处理</source>
        <translation>Export pictures</translation>
    </message>
    <message>
        <source>文件保存选项</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>保存文件类型:</source>
        <translation>File type:</translation>
    </message>
    <message>
        <source>保存文件类型</source>
        <translation>File type</translation>
    </message>
    <message>
        <source>JPEG文件保存质量</source>
        <translation>JPEG quality</translation>
    </message>
    <message>
        <source>JPEG保存质量</source>
        <translation>JPEG quality</translation>
    </message>
    <message>
        <source>PNG压缩级别</source>
        <translation>PNG compression level</translation>
    </message>
    <message>
        <source>AVIF编码速度</source>
        <translation>AVIF encoding speed</translation>
    </message>
    <message>
        <source>文件大小上限(KB)</source>
        <translation>Largest file size (KB)</translation>
    </message>
    <message>
        <source>将文件移除到回收站</source>
        <translation>Move the files to the wastebasket</translation>
    </message>
    <message>
        <source>在新文件名后面添加&quot;_Frame&quot;后缀:</source>
        <translation>Add the suffix &quot;_Frame&quot; to new file names</translation>
    </message>
    <message>
        <source>新文件保存路径:</source>
        <translation>Save new files in:</translation>
    </message>
    <message>
        <source>选择导出后文件存放的路径</source>
        <translation>Choose the folder the exported files go to</translation>
    </message>
    <message>
        <source>新文件保存路径</source>
        <translation>Folder for new files</translation>
    </message>
    <message>
        <source>选择文件夹</source>
        <translation>Choose folder</translation>
    </message>
    <message>
        <source>调整大小</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>强制使添加了边框后的尺寸不超出原尺寸</source>
        <translation>Keep the framed picture within the original size</translation>
    </message>
    <message>
        <source>改变图像尺寸为(不含边框):</source>
        <translation>Resize the picture to (frame excluded):</translation>
    </message>
    <message>
        <source>新的宽度</source>
        <translation>New width</translation>
    </message>
    <message>
        <source>新的高度</source>
        <translation>New height</translation>
    </message>
    <message>
        <source>宽高比:</source>
        <translation>Aspect ratio:</translation>
    </message>
    <message>
        <source>宽高比</source>
        <translation>Aspect ratio</translation>
    </message>
    <message>
        <source>按宽度保持宽高比</source>
        <translation>Keep aspect ratio by width</translation>
    </message>
    <message>
        <source>按高度保持宽高比</source>
        <translation>Keep aspect ratio by height</translation>
    </message>
    <message>
        <source>不再保持宽高比</source>
        <translation>Do not keep aspect ratio</translation>
    </message>
    <message>
        <source>缩放算法:</source>
        <translation>Resampling:</translation>
    </message>
    <message>
        <source>缩放算法</source>
        <translation>Resampling</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>只缩小图片，不放大图片</source>
        <translation>Only shrink pictures, never enlarge them</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>将把文件夹[%1]中的%2个%3文件移到回收站, 是否继续?</source>
        <translation>%2 %3 files in the folder [%1] will be moved to the wastebasket. Continue?</translation>
    </message>
    <message>
        <source>将永久删除文件夹[%1]中的%2个%3文件, 删除后无法恢复, 是否继续?</source>
        <translation>%2 %3 files in the folder [%1] will be deleted for good and cannot be recovered. Continue?</translation>
    </message>
    <message>
        <source>确认删除</source>
        <translation>Confirm deletion</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>颜色与元数据</source>
        <translation>Colour and metadata</translation>
    </message>
    <message>
        <source>保留照片自身的色彩空间 (不转换为 sRGB)</source>
        <translation>Keep the photo&apos;s own colour space (no conversion to sRGB)</translation>
    </message>
    <message>
        <source>元数据:</source>
        <translation>Metadata:</translation>
    </message>
    <message>
        <source>全部保留</source>
        <translation>Keep all</translation>
    </message>
    <message>
        <source>保留, 但去除位置信息</source>
        <translation>Keep, without location</translation>
    </message>
    <message>
        <source>不保留</source>
        <translation>Keep none</translation>
    </message>
</context>
<context>
    <name>ornalume::TFrmOrnalume_Rename</name>
    <message>
        <source>重命名边框名称</source>
        <translation>Rename frame</translation>
    </message>
    <message>
        <source>新的边框名称</source>
        <translation>New frame name</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>提 示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>边框新名称不能为空!</source>
        <translation>The new frame name must not be empty!</translation>
    </message>
</context>
<context>
    <name>ornalume::TFrmSelectPathForm</name>
    <message>
        <source>选择文件夹</source>
        <translation>Choose folder</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folders</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
