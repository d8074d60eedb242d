// Configuration assets from their JSON text, and the currency names.
#include "analytics/ICConfigBase.h"

#include <nlohmann/json.hpp>

#include "analytics/AdjustConfig.h"
#include "analytics/FacebookAnalyticsConfig.h"
#include "analytics/IcSdkEnum.h"
#include "platform/log/Log.h"

namespace InformationCollection {
namespace {
using nlohmann::json;

// Names the asset by its file, or by its asset name when no file is set, so the message can be
// traced to one asset either way.
void Warn(const platform::TextAsset& asset, const std::string& field, const std::string& problem) {
    platform::Log::Warning("analytics configuration " + (asset.file.empty() ? asset.name : asset.file) + ", field \"" +
                           field + "\": " + problem);
}

// A number within [low, high] or one of `names` (index = value - low).
template <class E, std::size_t N>
void ReadEnum(const platform::TextAsset& asset, const json& root, const char* field, int low,
              const char* const (&names)[N], E& out) {
    // An absent field returns without a warning and leaves the default in `out`. For the log
    // levels low is 1 and N is 7, so high is 7 and the accepted numbers are 1 to 7.
    auto it = root.find(field);
    if (it == root.end()) return;
    const int high = low + static_cast<int>(N) - 1;
    if (it->is_number_integer()) {
        // Read as 64 bits and compared before the cast, so a huge number is not cut down to one
        // that happens to lie in range. A number out of range falls through to the warning.
        const auto v = it->get<int64_t>();
        if (v >= low && v <= high) {
            out = static_cast<E>(v);
            return;
        }
    } else if (it->is_string()) {
        const std::string text = it->get<std::string>();
        for (std::size_t i = 0; i < N; ++i)
            if (text == names[i]) {
                // The text match is exact, including case. "Info" is at index 2 of kLevels, so
                // with low = 1 it gives 3, the same as the number 3 in the JSON.
                out = static_cast<E>(low + static_cast<int>(i));
                return;
            }
    }
    Warn(asset, field, "not a known value (" + it->dump() + "); the default is kept");
}

// Needs `root` to be an object, which ParseICConfig has checked. Without an "isEnabled" field the
// configuration stays disabled, with no warning.
void ReadBase(const platform::TextAsset& asset, const json& root, ICConfigBase& config) {
    config.name = asset.name;
    auto it = root.find("isEnabled");
    if (it == root.end()) return;
    if (it->is_boolean())
        config.isEnabled = it->get<bool>();
    else
        Warn(asset, "isEnabled", "not a bool; the configuration stays disabled");
}

std::shared_ptr<ICConfigBase> ReadAdjust(const platform::TextAsset& asset, const json& root) {
    auto config = std::make_shared<IC::Adjust::AdjustConfig>();
    ReadBase(asset, root, *config);
    auto token = root.find("appToken");
    // A token that is not a string is treated as a missing one: it stays empty and the check below
    // deals with it.
    if (token != root.end() && token->is_string()) config->appToken = token->get<std::string>();
    // The order of both lists is part of the mapping: position plus the `low` passed to ReadEnum
    // is the enum value, so a name inserted in the middle shifts those after it.
    static const char* const kLevels[] = {"Verbose", "Debug", "Info", "Warn", "Error", "Assert", "Suppress"};
    static const char* const kEnvironments[] = {"Sandbox", "Production"};
    ReadEnum(asset, root, "adjustLogLevel", 1, kLevels, config->adjustLogLevel);
    ReadEnum(asset, root, "adjustEnvironment", 0, kEnvironments, config->adjustEnvironment);
    // Has to follow ReadBase, which sets isEnabled. An asset that is already disabled may lack its
    // token without a warning.
    if (config->isEnabled && config->appToken.empty()) {
        // Starting a client without its token only produces rejected requests.
        Warn(asset, "appToken", "missing or empty; the configuration is disabled");
        config->isEnabled = false;
    }
    return config;
}

std::shared_ptr<ICConfigBase> ReadFacebook(const platform::TextAsset& asset, const json& root) {
    auto config = std::make_shared<IC::Analytics::FacebookAnalyticsConfig>();
    ReadBase(asset, root, *config);
    return config;
}
}  // namespace

std::shared_ptr<ICConfigBase> ParseICConfig(const platform::TextAsset& asset) {
    // With exceptions off, malformed text gives a discarded value, which is not an object either,
    // so the next check covers syntax errors as well as arrays and plain values.
    json root = json::parse(asset.text, nullptr, /*allow_exceptions=*/false);
    if (!root.is_object()) {
        Warn(asset, "", "not a JSON object");
        return nullptr;
    }
    auto kind = root.find("kind");
    if (kind == root.end() || !kind->is_string()) {
        Warn(asset, "kind", "missing; the configuration is skipped");
        return nullptr;
    }
    const std::string name = kind->get<std::string>();
    if (name == IC::Analytics::FacebookAnalyticsConfig::kKind) return ReadFacebook(asset, root);
    if (name == IC::Adjust::AdjustConfig::kKind) return ReadAdjust(asset, root);
    Warn(asset, "kind", "unknown configuration kind \"" + name + "\"; skipped");
    return nullptr;
}

const char* CurrencyName(CurrencyEnum currency) {
    switch (currency) {
        case CurrencyEnum::USD: return "USD";
        case CurrencyEnum::CNY: return "CNY";
        case CurrencyEnum::EUR: return "EUR";
    }
    // Reached when an integer outside the enum was cast to CurrencyEnum. With no default case in
    // the switch, compilers can warn about a new currency that has no name yet.
    return "Unknown";
}

}  // namespace InformationCollection
