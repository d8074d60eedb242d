// The templates of the customer "Assets/Resources/Role/Role0.prefab", registered by path.
#pragma once

void RegisterRoleTemplate();
