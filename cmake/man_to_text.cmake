# Turns the manual page into plain text for the Windows package: ASCII only,
# no overstriking, CR LF line ends.
#   cmake -DGROFF=groff -DIN=vostel.1 -DOUT=vostel.txt -P man_to_text.cmake
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${IN}
                OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${GROFF} could not format ${IN}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
