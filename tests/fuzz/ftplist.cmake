# The FTP name-listing reader: the fuzz bytes are a listing as a server sends it (the first byte
# picks the pattern), read name by name.
tv_add_fuzzer(ftplist ${CMAKE_CURRENT_LIST_DIR}/FtpListFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/ftp
              LIBS Hostshim)
