// The level-load loop and the level index advance.
#include "game/config/GameData.h"

#include "game/config/GameConfig.h"
#include "game/config/Gamelevel.h"
#include "game/core/Util.h"

namespace {
bool IsSingleInjection(const Gamelevel& level) {
    return level.Config.size() == 1 && level.Config[0].GameMode() == EGameLevelMode::Injection;
}
}  // namespace

void GameData::LoadGameLevle(::GameConfig& config,
                             const std::function<bool(const std::shared_ptr<Gamelevel>&)>& handOver) {
    const Gamelevel::Dictionary& levels = Gamelevel::LevelDic();
    // One pass over all level files at most, so content made only of single injection steps (or of
    // unreadable files) cannot hang.
    int32_t skipsLeft = Gamelevel::LevelCount();
    for (;;) {
        const int32_t index = config.CurrentIndex();
        if (const std::string* broken = Gamelevel::BrokenLevel(index); broken && skipsLeft > 0) {
            // An unreadable level is no game: reported, passed over, and the next level loads.
            Util::EditorDisplayDialog(*broken, "", nullptr, nullptr);
            --skipsLeft;
            DoneGameLevle(config);
            continue;
        }
        if (config.GameCount() <= 0) isGuide = true;
        auto found = levels.find(index);
        m_CurLevel = found == levels.end() ? nullptr : found->second;
        if (!m_CurLevel)
            Util::EditorDisplayDialog("找不到关卡：" + std::to_string(index) + " (Config/Level)", "", nullptr, nullptr);
        config.GameCount(config.GameCount() + 1);
        if (handOver(m_CurLevel)) return;
        if (!m_CurLevel || !IsSingleInjection(*m_CurLevel) || skipsLeft == 0) return;
        --skipsLeft;
        DoneGameLevle(config);
    }
}

void GameData::DoneGameLevle(::GameConfig& config) { config.CurrentIndex(config.CurrentIndex() + 1); }

std::string GameData::RolePath(int32_t kind) {
    std::string path = kRolePathFormat;
    path.replace(path.find("{0}"), 3, std::to_string(kind));
    return path;
}
