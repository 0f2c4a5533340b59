#pragma once

// A picture's file while its body arrives. The body goes to a temporary file
// beside the final one ("7.jpg.part"), which is renamed over "7.jpg" only
// once the body is whole and written: a run killed at any moment leaves no
// "7.jpg" shorter than its picture, and a later run replaces the temporary
// file it left. The rename, not a write, replaces an earlier "7.jpg", so a
// hard link's other name keeps its bytes.

#include <cstdint>
#include <filesystem>
#include <span>

#include "http/web_fetch.h"

namespace fernwick {

// The file of picture `number` (1, 2, ...) of a run into `folder`. The folder
// is used as it is: "/" and the name are appended, so a folder that ends in
// "/" gives "//" and an empty one the root folder.
[[nodiscard]] std::filesystem::path picture_file_path(const std::filesystem::path& folder, int number);

class PictureFile final : public BodySink {
public:
    enum class Opening {
        ready,       // the temporary file is open, empty and locked: the body may come
        not_regular, // the final or the temporary name is no regular file (a FIFO, socket,
                     // device, folder or symbolic link): left alone, never opened
        unwritable,  // the temporary file cannot be made, or another worker holds it
    };

    // Looks at the final name and opens the temporary file, without waiting.
    explicit PictureFile(std::filesystem::path path);
    // Removes the temporary file unless the picture was kept.
    ~PictureFile() override;
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    [[nodiscard]] Opening opening() const { return opening_; }
    // The name that is no regular file, when the opening says so.
    [[nodiscard]] const std::filesystem::path& left_alone() const { return left_alone_; }

    // Takes the body of a 2xx response, each try from the start again.
    bool begin(int status) override;
    // False when the disk does not take every byte (it is full).
    bool take(std::span<const std::uint8_t> piece) override;

    // Renames the body over the final name; true once it stands there. Only
    // a body that the file took to the end of the last try is kept.
    [[nodiscard]] bool keep();
    // Ends a picture that could not be had: the temporary file goes, and an
    // empty final file stands for "none" unless a file is there already (an
    // earlier run's whole copy stays as it was).
    void give_up();

private:
    bool open_temporary();
    void remove_temporary();

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    std::filesystem::path left_alone_;
    Opening opening_ = Opening::unwritable;
    int descriptor_ = -1;
    std::uint64_t written_ = 0;
    bool taking_ = false; // the last try's body is wanted and every piece of it was written
};

} // namespace fernwick
