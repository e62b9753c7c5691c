#pragma once

// The program's name and the taxation years this edition serves: the current
// year, the planning year after it, and the previous year whose file is brought
// forward.
inline constexpr const char* kBuiltInTitle = "Korimbo Ruva";
inline constexpr const char* kCurrentYear = "2015";
inline constexpr const char* kPlanningYear = "2016";
inline constexpr const char* kPreviousYear = "2014";
