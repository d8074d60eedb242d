// Recording files: writing, strict reading, the content digest, the recording and replay clocks.
#include "app/salon/InputRecord.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

namespace salon {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// These words go into the recording file, and KindOf has to accept each of them, or a recording
// could not be read back. Change the two together.
const char* KindName(platform::PointerEvent::Kind kind) {
    switch (kind) {
        case platform::PointerEvent::Kind::Down: return "down";
        case platform::PointerEvent::Kind::Move: return "move";
        case platform::PointerEvent::Kind::Up: return "up";
        case platform::PointerEvent::Kind::Cancel: return "cancel";
    }
    // Reached only by a value outside the enumerators; it keeps the function from running off its
    // end without a result.
    return "move";
}

// The match is exact, case included. No value means an unknown word, which Read turns into an
// error naming it.
std::optional<platform::PointerEvent::Kind> KindOf(const std::string& name) {
    if (name == "down") return platform::PointerEvent::Kind::Down;
    if (name == "move") return platform::PointerEvent::Kind::Move;
    if (name == "up") return platform::PointerEvent::Kind::Up;
    if (name == "cancel") return platform::PointerEvent::Kind::Cancel;
    return std::nullopt;
}

// FNV-1a, 64 bits: a digest for telling content folders apart, not a security measure.
struct Fnv {
    // The state carries over from one Add to the next, so adding "a" and then "b" equals adding
    // "ab". Callers must mark boundaries themselves, as ContentDigest does.
    uint64_t h = 1469598103934665603ull;
    void Add(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
};

// Sources, notes and dot files do not count, so editing them leaves the digest as it was. Only the
// last path component is tested for the dot: a plain file inside a dot folder still counts.
bool IsData(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext != ".cpp" && ext != ".h" && ext != ".md" && ext != ".txt" && path.filename().string()[0] != '.';
}

// Returns the string with its quotes and escapes, ready to be pasted into a line. The text must be
// valid UTF-8, as dump throws on anything else.
std::string JsonText(const std::string& s) { return json(s).dump(); }

// The value of a JSON number member as the type asked for, or an error text.
template <class T>
bool Member(const json& line, const char* name, T& out, std::string& why) {
    // On failure `out` keeps its value and `why` gets the reason; on success `why` is left
    // untouched. Callers can therefore chain calls with || and report the one that failed.
    auto it = line.find(name);
    if (it == line.end()) {
        why = std::string("no \"") + name + "\"";
        return false;
    }
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) {
            why = std::string("\"") + name + "\" is not a string";
            return false;
        }
        out = it->get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        // Holds for signed and unsigned values alike, so a large seed passes, but 3.0 is stored as
        // a floating-point number and is refused.
        if (!it->is_number_integer()) {
            why = std::string("\"") + name + "\" is not a whole number";
            return false;
        }
        out = it->get<T>();
    } else {
        if (!it->is_number() || !std::isfinite(it->get<double>())) {
            why = std::string("\"") + name + "\" is not a finite number";
            return false;
        }
        out = it->get<T>();
    }
    return true;
}

// The text of a saved integer or float, whole: what the store wrote, nothing else.
bool ValidValue(const platform::StoreEntry& e) {
    if (e.kind == "string") return true;
    if (e.value.empty()) return false;
    char* end = nullptr;
    // The strto functions set errno on a range error but never clear it, so an old error would
    // otherwise fail a good value.
    errno = 0;
    if (e.kind == "int") {
        const long long v = std::strtoll(e.value.c_str(), &end, 10);
        // "12abc" fails because parsing stops at the "a", and 2147483648 fails the range test
        // although it fits a long long.
        return errno == 0 && *end == '\0' && v >= INT32_MIN && v <= INT32_MAX;
    }
    const float v = std::strtof(e.value.c_str(), &end);
    // strtof reads "inf" and "nan" without an error, hence the separate finiteness test.
    return errno == 0 && *end == '\0' && std::isfinite(v);
}

}  // namespace

std::string ContentDigest(const std::string& contentRoot) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(contentRoot, fs::directory_options::follow_directory_symlink, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && IsData(it->path()))
            files.push_back(fs::relative(it->path(), contentRoot, ec).generic_string());
    }
    // Directory iteration has no fixed order, so without the sort the same content could give
    // different digests.
    std::sort(files.begin(), files.end());
    Fnv fnv;
    std::vector<char> bytes;
    for (const std::string& name : files) {
        // The extra byte is the string's terminating zero, which marks where the name ends and the
        // size begins.
        fnv.Add(name.data(), name.size() + 1);
        std::ifstream in(fs::path(contentRoot) / name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The size goes in ahead of the bytes, so that bytes moving from the end of one file into
        // the next name cannot leave the hashed stream the same.
        const uint64_t size = bytes.size();
        fnv.Add(&size, sizeof size);
        fnv.Add(bytes.data(), bytes.size());
    }
    // Sixteen hex digits, zero-padded, and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fnv.h));
    return text;
}

// ---- reading ----------------------------------------------------------------------------------

std::optional<InputRecording> InputRecording::Read(const std::string& file, std::string* error) {
    // Reads line by line: the first line is the header, then come events and clock readings in
    // frame order, then one closing line. The first fault ends the reading with no value, so a
    // caller never gets a partly read recording.
    std::ifstream in(file, std::ios::binary);
    auto fail = [&](size_t line, const std::string& why) -> std::optional<InputRecording> {
        if (error) *error = file + (line ? ":" + std::to_string(line) : "") + ": " + why;
        return std::nullopt;
    };
    if (!in) return fail(0, "cannot be read");
    InputRecording r;
    std::string text;
    size_t number = 0;
    bool ended = false;
    int64_t lastFrame = 0;
    while (std::getline(in, text)) {
        ++number;
        // Even a blank line counts here. The newline that ends the closing line does not, as
        // getline yields no further line for it.
        if (ended) return fail(number, "a line after the closing line");
        // With exceptions turned off, bad JSON comes back as a discarded value, which the next
        // line tests.
        json line = json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object()) return fail(number, "not a JSON object");
        std::string why;
        if (number == 1) {
            int version = 0;
            if (!line.contains("salon-input")) return fail(number, "not a recording of salon's input (no \"salon-input\")");
            if (!Member(line, "salon-input", version, why)) return fail(number, why);
            // Tested before the other header members, so a file in another format is reported as
            // such and not as lacking some member.
            if (version != kInputRecordVersion)
                return fail(number, "recording format " + std::to_string(version) + ", this salon reads " +
                                        std::to_string(kInputRecordVersion));
            std::string clock;
            if (!Member(line, "content", r.content, why) || !Member(line, "seed", r.seed, why) ||
                !Member(line, "clock", clock, why) || !Member(line, "clock0", r.clock0, why))
                return fail(number, why);
            if (clock != "simulated" && clock != "real") return fail(number, "\"clock\" is neither \"simulated\" nor \"real\"");
            r.realClock = clock == "real";
            // Looked up only after contains, because operator[] on a non-const object would insert
            // a null member.
            const json* screen = line.contains("screen") ? &line["screen"] : nullptr;
            if (!screen || !screen->is_array() || screen->size() != 2 || !(*screen)[0].is_number_integer() ||
                !(*screen)[1].is_number_integer())
                return fail(number, "\"screen\" is not [width, height]");
            r.screenWidth = (*screen)[0].get<int>();
            r.screenHeight = (*screen)[1].get<int>();
            if (r.screenWidth < 1 || r.screenHeight < 1 || r.screenWidth > 16384 || r.screenHeight > 16384)
                return fail(number, "\"screen\" is not a size from 1 to 16384");
            const json* store = line.contains("store") ? &line["store"] : nullptr;
            if (!store || !store->is_array()) return fail(number, "\"store\" is not a list");
            for (const json& entry : *store) {
                platform::StoreEntry e;
                // When the entry is not an object the || stops before Member runs, so `why` is
                // still empty; the message below uses that to tell the cases apart.
                if (!entry.is_object() || !Member(entry, "key", e.key, why) || !Member(entry, "kind", e.kind, why) ||
                    !Member(entry, "value", e.value, why))
                    return fail(number, "a saved value: " + (why.empty() ? std::string("not an object") : why));
                if (e.kind != "int" && e.kind != "float" && e.kind != "string")
                    return fail(number, "saved value \"" + e.key + "\" has the unknown kind \"" + e.kind + "\"");
                if (!ValidValue(e))
                    return fail(number, "saved value \"" + e.key + "\" is " +
                                            (e.kind == "int" ? "not a 32-bit whole number" : "not a finite number") +
                                            ": \"" + e.value + "\"");
                r.store.push_back(std::move(e));
            }
            continue;
        }
        if (line.contains("end")) {
            if (!Member(line, "end", r.endFrame, why) || !Member(line, "levels", r.levels, why)) return fail(number, why);
            // Ending in the same frame as the last event is allowed.
            if (r.endFrame < lastFrame) return fail(number, "the run ends before its last event");
            if (r.levels < 0) return fail(number, "\"levels\" is negative");
            // A real-clock run needs one reading for each frame: a run of 300 frames with 299
            // readings is refused.
            if (r.realClock && static_cast<int64_t>(r.clock.size()) != r.endFrame)
                return fail(number, "the clock of " + std::to_string(r.clock.size()) + " frames, the run of " +
                                        std::to_string(r.endFrame));
            ended = true;
            continue;
        }
        int64_t frame = 0;
        if (!Member(line, "frame", frame, why)) return fail(number, why);
        // Frames count from 1 and may repeat, since several events and a clock reading can share
        // one. 4, 4, 5 passes; 5, 4 does not.
        if (frame < 1 || frame < lastFrame) return fail(number, "frame " + std::to_string(frame) + " out of order");
        lastFrame = frame;
        if (line.contains("clock")) {
            double reading = 0.0;
            if (!r.realClock) return fail(number, "a clock reading in a run on the simulated clock");
            if (!Member(line, "clock", reading, why)) return fail(number, why);
            // Readings may have no gaps, because ReplayClock::Frame finds frame n at index n - 1.
            // With two stored, only frame 3 is accepted next.
            if (frame != static_cast<int64_t>(r.clock.size()) + 1)
                return fail(number, "the clock reading of frame " + std::to_string(frame) + " where frame " +
                                        std::to_string(r.clock.size() + 1) + " was due");
            // Equal readings pass. The first one is compared with clock0 from the header.
            if (reading < (r.clock.empty() ? r.clock0 : r.clock.back()))
                return fail(number, "the clock runs backwards");
            r.clock.push_back(reading);
            continue;
        }
        RecordedEvent e;
        e.frame = frame;
        std::string kind;
        float x = 0, y = 0;
        if (!Member(line, "kind", kind, why) || !Member(line, "x", x, why) || !Member(line, "y", y, why))
            return fail(number, why);
        auto k = KindOf(kind);
        if (!k) return fail(number, "unknown event kind \"" + kind + "\"");
        e.event.kind = *k;
        e.event.position = {x, y};
        // The recorder leaves out finger 0, so an absent member is no error and the event keeps
        // its initial finger.
        if (line.contains("finger") && !Member(line, "finger", e.event.fingerId, why)) return fail(number, why);
        r.events.push_back(e);
    }
    if (number == 0) return fail(0, "is empty");
    // Only Finish writes the closing line, so its absence shows that the recording was cut short.
    if (!ended) return fail(number, "the file ends before its closing line (a run cut short?)");
    return r;
}

// ---- writing ----------------------------------------------------------------------------------

bool InputRecorder::Open(const std::string& file, std::string* error) {
    // The name is kept for the error text in Finish. Opening with "wb" empties a file that already
    // exists.
    m_File = file;
    m_Out = std::fopen(file.c_str(), "wb");
    if (!m_Out && error) *error = "cannot write the recording " + file + ": " + std::strerror(errno);
    return m_Out != nullptr;
}

// Closes a file that Finish did not get to. It has no closing line then, and Read will refuse it.
InputRecorder::~InputRecorder() {
    if (m_Out) std::fclose(m_Out);
}

// Writes the header before installing the observer, since Read expects the header on the first
// line. Does nothing if no file is open.
void InputRecorder::Begin(platform::Engine& engine, const InputRecording& h) {
    if (!m_Out) return;
    m_RealClock = h.realClock;
    std::string store = "[";
    for (size_t i = 0; i < h.store.size(); ++i) {
        const platform::StoreEntry& e = h.store[i];
        store += (i ? "," : "") + std::string("{\"key\":") + JsonText(e.key) + ",\"kind\":" + JsonText(e.kind) +
                 ",\"value\":" + JsonText(e.value) + "}";
    }
    store += "]";
    // 17 significant digits bring a double back exactly, and the 9 used for positions below do the
    // same for a float, so a replay gets the recorded values bit for bit.
    std::fprintf(m_Out, "{\"salon-input\":%d,\"content\":%s,\"seed\":%llu,\"clock\":\"%s\",\"screen\":[%d,%d],\"clock0\":%.17g,\"store\":%s}\n",
                 kInputRecordVersion, JsonText(h.content).c_str(), static_cast<unsigned long long>(h.seed),
                 h.realClock ? "real" : "simulated", h.screenWidth, h.screenHeight, h.clock0, store.c_str());
    // The observer holds `this`, so the recorder must stay alive and in place until Finish removes
    // it.
    platform::Input::SetEventObserver([this](int64_t frame, const platform::PointerEvent& e) {
        if (!m_Out) return;
        std::fprintf(m_Out, "{\"frame\":%lld,\"kind\":\"%s\",\"x\":%.9g,\"y\":%.9g", static_cast<long long>(frame),
                     KindName(e.kind), static_cast<double>(e.position.x), static_cast<double>(e.position.y));
        if (e.fingerId != 0) std::fprintf(m_Out, ",\"finger\":%d", e.fingerId);
        std::fputs("}\n", m_Out);
    });
    (void)engine;
}

void InputRecorder::AfterFrame(const platform::Engine& engine) {
    // A second call for the same frame writes nothing, which lets Finish call this again. On the
    // simulated clock no readings are written, and Read would refuse them.
    if (!m_Out || !m_RealClock || engine.frameCount() <= m_LastFrame) return;
    m_LastFrame = engine.frameCount();
    std::fprintf(m_Out, "{\"frame\":%lld,\"clock\":%.17g}\n", static_cast<long long>(engine.frameCount()),
                 engine.realtimeSinceStartup());
}

// Returns false without an error text when no file is open, which includes a second call.
bool InputRecorder::Finish(const platform::Engine& engine, int levels, std::string* error) {
    if (platform::Engine::TryCurrent() == &engine) platform::Input::SetEventObserver(nullptr);
    if (!m_Out) return false;
    AfterFrame(engine);  // a run stopped from inside its last frame has not had it written yet
    std::fprintf(m_Out, "{\"end\":%lld,\"levels\":%d}\n", static_cast<long long>(engine.frameCount()), levels);
    const bool ok = std::ferror(m_Out) == 0;
    // The stream's error flag has to be read before closing, and closing can itself fail as it
    // flushes the last buffered bytes, so both results count.
    const bool closed = std::fclose(m_Out) == 0;
    // Keeps the destructor from closing the file a second time.
    m_Out = nullptr;
    if ((!ok || !closed) && error) *error = "the recording " + m_File + " could not be written in full";
    return ok && closed;
}

// ---- playing back -----------------------------------------------------------------------------

void ReplaySource::Poll(double, int64_t frame, std::vector<platform::PointerEvent>& out) {
    // Hands out each event once, in file order. Events of frames that were passed over are
    // delivered late rather than lost, and the loop can stop at the first later frame because Read
    // guarantees the order.
    const auto& events = m_Recording.events;
    while (m_Next < events.size() && events[m_Next].frame <= frame) out.push_back(events[m_Next++].event);
}

// Passes the wrapped clock's time through unchanged and remembers the first reading it gave.
double RecordingClock::Now() {
    const double now = m_Clock.Now();
    if (!first) first = now;
    return now;
}

void ReplayClock::Frame(int64_t frame) {
    // Frame 1 uses index 0. Before the first frame or past the last reading, m_Now stays as it is,
    // so time stands still rather than jumping.
    if (frame >= 1 && frame <= static_cast<int64_t>(m_Recording.clock.size()))
        m_Now = m_Recording.clock[static_cast<size_t>(frame - 1)];
}

}  // namespace salon
