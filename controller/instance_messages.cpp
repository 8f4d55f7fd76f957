#include "controller/instance_messages.h"

#include <cstdint>

namespace keydeck {

namespace {

// Each message starts with its kind and format number, so a stray writer or
// a later format is told apart from a verb.
constexpr char kRequestTag[] = {'K', 'D', 'V', '1'};
constexpr char kOutcomeTag[] = {'K', 'D', 'O', '1'};
constexpr std::size_t kTagSize = 4;

class MessageWriter {
public:
    explicit MessageWriter(const char* tag) : bytes_(tag, kTagSize) {}
    void Int(int32_t value) {
        const auto bits = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_.push_back(static_cast<char>((bits >> shift) & 0xFF));
        }
    }
    void Text(const std::string& text) {
        Int(static_cast<int32_t>(text.size()));
        bytes_ += text;
    }
    std::string Take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Reads little-endian fields; once a read fails every later one does too.
class Reader {
public:
    Reader(const std::string& bytes, const char* tag)
        : bytes_(bytes),
          ok_(bytes.size() <= kMaxInstanceMessage && bytes.size() >= kTagSize &&
              bytes.compare(0, kTagSize, tag, kTagSize) == 0),
          at_(kTagSize) {}
    int32_t Int() {
        if (!ok_ || bytes_.size() - at_ < 4) return Fail();
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        }
        at_ += 4;
        return static_cast<int32_t>(bits);
    }
    std::string Text() {
        const int32_t size = Int();
        if (!ok_ || size < 0 || bytes_.size() - at_ < static_cast<std::size_t>(size)) {
            Fail();
            return {};
        }
        std::string text = bytes_.substr(at_, static_cast<std::size_t>(size));
        at_ += static_cast<std::size_t>(size);
        return text;
    }
    // Whole and nothing left over.
    bool Done() const { return ok_ && at_ == bytes_.size(); }

private:
    int32_t Fail() {
        ok_ = false;
        return 0;
    }
    const std::string& bytes_;
    bool ok_;
    std::size_t at_;
};

constexpr int32_t kVerbCount = static_cast<int32_t>(Verb::kProfile) + 1;

}  // namespace

std::string EncodeVerbRequest(const CommandLine& line) {
    MessageWriter writer(kRequestTag);
    writer.Int(static_cast<int32_t>(line.verb));
    writer.Int(line.json ? 1 : 0);
    writer.Int(line.effect);
    writer.Int(line.values.brightness);
    writer.Int(line.values.speed);
    writer.Int(line.values.direction);
    writer.Int(line.values.variant);
    writer.Int(line.mode);
    writer.Int(line.level);
    writer.Text(line.profile);
    writer.Int(line.listProfiles ? 1 : 0);
    return writer.Take();
}

std::optional<CommandLine> DecodeVerbRequest(const std::string& bytes) {
    Reader reader(bytes, kRequestTag);
    CommandLine line;
    line.action = CommandAction::kVerb;
    const int32_t verb = reader.Int();
    const int32_t json = reader.Int();
    line.effect = reader.Int();
    line.values.brightness = reader.Int();
    line.values.speed = reader.Int();
    line.values.direction = reader.Int();
    line.values.variant = reader.Int();
    line.mode = reader.Int();
    line.level = reader.Int();
    line.profile = reader.Text();
    const int32_t list = reader.Int();
    if (!reader.Done() || verb < 0 || verb >= kVerbCount || (json != 0 && json != 1) ||
        (list != 0 && list != 1)) {
        return std::nullopt;
    }
    line.listProfiles = list == 1;
    line.verb = static_cast<Verb>(verb);
    line.json = json == 1;
    return line;
}

std::string EncodeVerbOutcome(const VerbOutcome& outcome) {
    MessageWriter writer(kOutcomeTag);
    writer.Int(outcome.exitCode);
    writer.Text(outcome.out);
    writer.Text(outcome.err);
    return writer.Take();
}

std::optional<VerbOutcome> DecodeVerbOutcome(const std::string& bytes) {
    Reader reader(bytes, kOutcomeTag);
    VerbOutcome outcome;
    outcome.exitCode = reader.Int();
    outcome.out = reader.Text();
    outcome.err = reader.Text();
    if (!reader.Done()) return std::nullopt;
    return outcome;
}

}  // namespace keydeck
