// Placeholder: to be written.
#include "content/RoleTemplate.h"

void RegisterRoleTemplate() {}
