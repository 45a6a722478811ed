# Fills the save types' words into the bash completion:
#   cmake -DWORDS_PROGRAM=... -DTEMPLATE=... -DOUTPUT=... -P fill_completion.cmake
execute_process(COMMAND ${WORDS_PROGRAM} OUTPUT_VARIABLE SAVE_TYPE_WORDS
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
