#include "stores/xml_file.h"

#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/file_bytes.h"
#include "platform/text.h"
#include "stores/number_text.h"

namespace keydeck {
namespace {

class StringWriter final : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& out) : out_(out) {}
    void write(const void* data, size_t size) override {
        out_.append(static_cast<const char*>(data), size);
    }

private:
    std::string& out_;
};

// Whether `file` is a regular file that holds exactly `bytes`; one of
// another size is not read.
bool FileHolds(const std::filesystem::path& file, const std::string& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    const auto size = std::filesystem::file_size(file, ec);
    return !ec && size == bytes.size() && ReadFileBytes(file) == bytes;
}

}  // namespace

bool IsReadableFile(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

std::optional<std::string> ReadFileText(const std::filesystem::path& file) {
    if (!IsReadableFile(file)) return std::nullopt;
    return ReadFileBytes(file);
}

bool LoadStoreDocument(pugi::xml_document& doc, const std::filesystem::path& file,
                       bool* keep_before_save) {
    if (keep_before_save != nullptr) *keep_before_save = false;
    if (file.empty()) return false;
    RemoveSaveLeftovers(file);
    if (!IsReadableFile(file)) return false;
    const pugi::xml_parse_result result =
        doc.load_file(file.c_str(), pugi::parse_default, pugi::encoding_utf8);
    // A file without any element (the declaration alone, as an emptied store
    // writes it) holds nothing worth keeping.
    if (!result && result.status != pugi::status_no_document_element &&
        keep_before_save != nullptr) {
        *keep_before_save = true;
    }
    return static_cast<bool>(result);
}

std::string SerializeStoreDocument(const pugi::xml_document& doc) {
    std::string out;
    StringWriter writer(out);
    // pugixml writes the declaration `<?xml version="1.0"?>` itself when the
    // document has none, LF line ends and no BOM for UTF-8.
    doc.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return out;
}

bool SaveStoreBytes(const std::filesystem::path& file, const std::string& bytes,
                    bool* keep_before_save) {
    if (file.empty()) return false;
    if (keep_before_save != nullptr && *keep_before_save) {
        bool ok = false;
        KeepUnreadableStore(file, &ok);
        if (!ok) return false;
        *keep_before_save = false;
    }
    // Nothing to save: the flushes and the rename would cost milliseconds for
    // no change (the window's start saves the effect it selects in its list).
    if (FileHolds(file, bytes)) return true;
    return WriteFileAtomically(file, bytes);
}

std::filesystem::path KeepUnreadableStore(const std::filesystem::path& file, bool* ok) {
    *ok = true;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0) {
        return {};
    }
    *ok = false;
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path kept = file;
        kept += n == 1 ? ".unreadable" : ".unreadable-" + std::to_string(n);
        std::error_code exists_ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(kept, exists_ec))) continue;
        // copy_file without overwrite refuses a name that appeared meanwhile.
        std::error_code copy_ec;
        if (!std::filesystem::copy_file(file, kept, std::filesystem::copy_options::none, copy_ec)) {
            if (copy_ec == std::errc::file_exists) continue;
            std::fprintf(stderr, "keydeck: %s could not be read and could not be kept aside: %s\n",
                         PathToUtf8(file).c_str(), copy_ec.message().c_str());
            return {};
        }
        std::fprintf(stderr, "keydeck: %s could not be read; kept it as %s\n",
                     PathToUtf8(file).c_str(), PathToUtf8(kept).c_str());
        *ok = true;
        return kept;
    }
    return {};
}

uint32_t ReadUnsigned(const pugi::xml_node& node, const char* name, uint32_t missing) {
    const pugi::xml_attribute attr = node.attribute(name);
    if (!attr) return missing;
    return ParseUnsignedDecimal(attr.value());
}

MacroStep ReadMacroStep(const pugi::xml_node& node) {
    // One pass over the attributes; the first of a name counts, as with
    // node.attribute(name).
    MacroStep step;
    bool code = false, name = false, state = false, delay = false;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* n = a.name();
        // Dispatch on the first letter: this loop is most of a large load.
        switch (n[0]) {
            case 'c':
                if (!code && std::strcmp(n + 1, "ode") == 0) {
                    code = true;
                    step.code = static_cast<int32_t>(ParseUnsignedDecimal(a.value()));
                }
                break;
            case 's':
                if (!state && std::strcmp(n + 1, "tate") == 0) {
                    state = true;
                    step.state = static_cast<int32_t>(ParseUnsignedDecimal(a.value()));
                }
                break;
            case 'd':
                if (!delay && std::strcmp(n + 1, "elay") == 0) {
                    delay = true;
                    step.delay = static_cast<int32_t>(ParseUnsignedDecimal(a.value()));
                }
                break;
            case 'n':
                if (!name && std::strcmp(n + 1, "ame") == 0) {
                    name = true;
                    step.name = a.value();
                }
                break;
            default:
                break;
        }
    }
    return step;
}

void WriteMacroStep(StoreXmlWriter& writer, int depth, const MacroStep& step) {
    writer.Start(depth, "item");
    writer.Attr("code", static_cast<uint32_t>(step.code));
    writer.Attr("state", static_cast<uint32_t>(step.state));
    writer.Attr("delay", static_cast<uint32_t>(step.delay));
    writer.Attr("name", step.name);
    writer.EndEmpty();
}

}  // namespace keydeck
