// The level being played: loading the current level from the stored index, advancing it, and
// placing the customer model.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

class GameConfig;
class Gamelevel;
namespace platform {
class GameObject;
}

// One per run (GameIo::GameData). Main thread only.
class GameData {
public:
    static constexpr const char* kRolePathFormat = "Assets/Resources/Role/Role{0}.prefab";

    bool isWin = false;    // kept; nothing reads it
    bool isGuide = false;  // set when a level loads while the stored game count is 0 or less

    const std::shared_ptr<Gamelevel>& curLevel() const { return m_CurLevel; }

    // Loads the level of GameConfig::CurrentIndex, counts one game and hands the level to the
    // GameManager. While the game-active flag is off, a level that is a single injection step is
    // done at once and the next one loaded; that skip stops after one pass over all levels, so
    // content made only of such levels cannot hang the hall. A level file that cannot be read is
    // reported when its turn comes and passed over without counting a game (the index moves on to
    // the next level). An index with no level file leaves curLevel null and is reported.
    void LoadGameLevle();
    // CurrentIndex + 1, wrapped past the last level.
    void DoneGameLevle();
    // Instantiates "Assets/Resources/Role/Role{kind}.prefab" through the asset loader under the scene
    // manager's plane and sets its local pose; null (reported) when there is no such model.
    platform::GameObject* LoadRole(int32_t kind, const glm::vec3& pos, const glm::quat& rot, const glm::vec3& scale);

    static std::string RolePath(int32_t kind);

    // The loop of LoadGameLevle on a given configuration: `handOver` receives each loaded level (the
    // GameManager's Gamelevel) and answers the game-active flag.
    void LoadGameLevle(::GameConfig& config, const std::function<bool(const std::shared_ptr<Gamelevel>&)>& handOver);
    static void DoneGameLevle(::GameConfig& config);

private:
    std::shared_ptr<Gamelevel> m_CurLevel;
};
