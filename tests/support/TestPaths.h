// Folders and files of the build that tests name, each defined in a small generated file of
// its test (tv_test_paths in tests/CMakeLists.txt) and reached through its TV_ macro.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern const char tv_path_TV_FIXTURE_DIR[];
extern const char tv_path_TV_RESOURCE_BUILD_DIR[];
extern const char tv_path_TV_RESOURCE_SOURCE_DIR[];
extern const char tv_path_TV_TEST_PANEL_LIBRARY[];
extern const char tv_path_TV_TEST_PARENTCHILD_LIBRARY[];
extern const char tv_path_TV_NAUTILUS_SET[];
extern const char tv_path_TV_TEST_UPDATER[];
extern const char tv_path_TV_PROGRAM[];
extern const char tv_path_TV_EMULATOR[];
extern const char tv_path_TV_PANEL_GLOBAL_LIBRARY[];
extern const char tv_path_TV_PANEL_PARENTCHILD_LIBRARY[];
extern const char tv_path_TV_PANEL_EXI_LIBRARY[];
extern const char tv_path_TV_PANEL_HD1_LIBRARY[];
extern const char tv_path_TV_PANEL_NAVIGATION_LIBRARY[];
extern const char tv_path_TV_SAMPLE_LISTS_LIBRARY[];
extern const char tv_path_TV_TEST_PLUGIN_MODULE[];
extern const char tv_path_TV_VST_PLUGIN[];
extern const char tv_path_TV_AU_PLUGIN[];
extern const char tv_path_TV_AU_VIEW[];
extern const char tv_path_TV_PROGRAM_DIR[];
extern const char tv_path_TV_PLUGIN_HOST[];
extern const char tv_path_TV_FTP_SERVER_SCRIPT[];
extern const char tv_path_TV_HTTPS_SERVER_SCRIPT[];
extern const char tv_path_TV_SMF_CORPUS_SCRIPT[];

#ifdef __cplusplus
}
#endif
