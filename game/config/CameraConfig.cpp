// Shot files and the shot index.
#include "game/config/CameraConfig.h"

#include "game/core/Util.h"
#include "platform/resources/Resources.h"
#include "platform/serial/JsonRecord.h"

namespace {
// Builds an index from shot kind to camera shot and converts single shots to and from JSON text.
// ConfigDic has Build fill a local map through FromJsonText, asset by asset, and moves it into the
// static index only when the whole pass succeeds. Later calls return that cached map until
// ResetConfigDic empties it, after which the next call reads the assets again.
struct ShotIndex {
    CameraConfig::Dictionary shots;
    bool built = false;
};
ShotIndex& Index() {
    static ShotIndex index;
    return index;
}

bool Build(CameraConfig::Dictionary& shots) {
    std::map<ESceneType, std::string> files;
    for (const auto& asset : platform::Resources::LoadAllText("Config/Camera")) {
        std::optional<ESceneType> type = ParseSceneType(asset->name);
        if (!type) {
            Util::EditorDisplayDialog("镜头配置名不是镜头：" + asset->file + " (\"" + asset->name +
                                          "\" is no shot name; file skipped)",
                                      "", nullptr, nullptr);
            continue;
        }
        // Recorded before the text is parsed, so a second asset for the same shot is caught even
        // when the first could not be read.
        auto [seen, fresh] = files.emplace(*type, asset->file);
        if (!fresh) {
            Util::EditorDisplayDialog("镜头配置重复：" + asset->name + " in " + seen->second + " and " + asset->file, "",
                                      nullptr, nullptr);
            return false;
        }
        auto shot = std::make_shared<CameraConfig>();
        std::string error;
        if (!CameraConfig::FromJsonText(asset->text, *shot, &error)) {
            Util::EditorDisplayDialog("镜头配置读取失败：" + asset->file + ": " + error + " (shot skipped)", "", nullptr,
                                      nullptr);
            continue;
        }
        // The name comes from the asset because the JSON does not carry it; FromJsonText leaves
        // the new object's name empty.
        shot->name = asset->name;
        shots[*type] = std::move(shot);
    }
    return true;
}
}  // namespace

const CameraConfig::Dictionary& CameraConfig::ConfigDic() {
    ShotIndex& index = Index();
    if (!index.built) {
        Dictionary shots;
        if (Build(shots)) {
            index.shots = std::move(shots);
            index.built = true;
        } else {
            index.shots.clear();
        }
    }
    return index.shots;
}

// A reference from ConfigDic stays valid but turns empty here; a shared_ptr copied out of it keeps
// its shot alive.
void CameraConfig::ResetConfigDic() {
    Index().shots.clear();
    Index().built = false;
}

bool CameraConfig::FromJsonText(std::string_view text, CameraConfig& out, std::string* error) {
    CameraConfig result;
    if (!platform::FromJsonString(text, result, error, platform::MissingField::Fail)) return false;
    // A number can parse and still be no enumerator: 3 or -1 is refused here, before out is
    // touched.
    if (static_cast<int32_t>(result.CameraType) < 0 || static_cast<int32_t>(result.CameraType) > 2) {
        if (error) *error = "field 'CameraType': " + std::to_string(static_cast<int32_t>(result.CameraType)) +
                            " is no camera type (0 ZoomIn, 1 ZoomInFade, 2 Cut)";
        return false;
    }
    // Fields() leaves name out, so the caller's name is carried over before the whole object is
    // replaced.
    result.name = out.name;
    out = std::move(result);
    return true;
}

std::string CameraConfig::ToJsonText(const CameraConfig& shot) { return platform::ToJsonString(shot, 2); }
