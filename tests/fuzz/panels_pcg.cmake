# The device's PCG file reader, built from its sources.
tv_add_fuzzer(panels_pcg ${CMAKE_CURRENT_LIST_DIR}/PcgReadFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/panels-pcg LIBS Hostshim)
target_sources(fuzz_panels_pcg PRIVATE ${CMAKE_SOURCE_DIR}/panels/hub/PanelGlobal/PcgFile.cpp
               ${CMAKE_SOURCE_DIR}/panels/hub/PanelGlobal/BankBytes.cpp)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(fuzz_panels_pcg PRIVATE OpenSSL::Crypto)
