# The host contract on the DOS host: CONTRACT.COM, built by dos-com beside
# the programs (with its start code and the DOS host) and run in DOSBox by
# tests/dos/test_dos_host_contract.py (tools/test-dos).
set(HOST_CONTRACT_DIR ${BOARD_ROOT}/tests/host)
board_com_program(host_contract CONTRACT.COM
  "${HOST_CONTRACT_DIR}/place_dos.cpp;${HOST_CONTRACT_DIR}/contract.cpp;${HOST_CONTRACT_DIR}/contract_cases.cpp")
