#include "desktop/download_checks.h"

#include "app/folder_record.h"
#include "app/save_folder.h"
#include "platform/text_rules.h"
#include "platform/ui/shell.h"

namespace fernwick::desktop {
namespace {

// Why the folder cannot take the pictures, or an empty text when it can.
Text folder_trouble_text(const std::filesystem::path& folder)
{
    switch (save_folder_trouble(folder)) {
    case SaveFolderTrouble::none:
        return {};
    case SaveFolderTrouble::missing:
        return folder.empty() ? "没有选择保存文件夹。" : "保存文件夹不存在：";
    case SaveFolderTrouble::not_a_folder:
        return "保存位置不是文件夹：";
    case SaveFolderTrouble::not_writable:
        return "保存文件夹无法写入：";
    }
    return {};
}

} // namespace

bool download_may_start(platform::ui::Window& window, const DownloadRun& run, const Text& uploader_id)
{
    if (const Text trouble = folder_trouble_text(run.folder); !trouble.empty()) {
        platform::ui::show_message(window, "无法开始下载", trouble, run.folder);
        return false;
    }
    const int pictures = run.picture_urls.count();
    const std::size_t foreign = files_to_replace(run.folder, uploader_id, pictures).size();
    if (foreign > 0) {
        const Text question = Text("保存文件夹中已有 ") + text::decimal(static_cast<int>(foreign))
            + " 个与图片同名的文件，不是这位作者此前下载到这里的。下载会替换它们：";
        if (!platform::ui::ask(window, "替换文件", question, run.folder, "替换", "取消"))
            return false;
    }
    // Unrecorded, the next run of this uploader asks once more, which is the safe side.
    remember_download(run.folder, uploader_id, pictures);
    return true;
}

} // namespace fernwick::desktop
