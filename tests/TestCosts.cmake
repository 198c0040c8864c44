# Read by CTest after the tests of a folder are discovered (TEST_INCLUDE_FILES of tests/e2e and
# tests/novels). With several tests at a time CTest starts the costliest first; without these it
# would start the whole paths last, in the order they are declared, and on two cores the
# minute-long terminal path would then run alone at the end. The times an earlier run measured
# (build/test/Testing/Temporary/CTestCostData.txt) take over once there are some. Roughly the
# seconds each took on two cores.
if(DEFINED e2e_tests_TESTS)
    set_tests_properties(${e2e_tests_TESTS} PROPERTIES COST 15)
    set_tests_properties(TerminalPlayerTmux.NewPlayersWholePathWithAKillAndTheResume PROPERTIES COST 100)
endif()
if(DEFINED novels_tests_TESTS)
    set_tests_properties(ScriptRoundTrip.TheNovelsWrittenAsJsonAndConvertedBackBuildTheSameCatalogueByteForByte
                         PROPERTIES COST 30)
endif()
