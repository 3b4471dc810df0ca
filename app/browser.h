// Which definitions the two lists show: Windows version, OS mask and categories.
#pragma once
#include <cstdint>

namespace quillet {

extern int32_t osMaskSwitch;   // 1 while the OS-mask button is pressed
extern int32_t CategoryFilter; // bit k: category button k is pressed

int IsHiddenByOsMask(int32_t osMask);
void UpdateCategoryFilter(int index);
void RefreshDefinitionList();
void AddDefinitionRow(int index);

}  // namespace quillet
