#!/usr/bin/env bash
# The main job: a counter's day on simulated devices. A blank Watchdata card
# and a PSAM sit in the reader on COM1 (Watchdata reader model); a "三零所"
# encryption machine listens on loopback. The sicard host program loads the
# card library as a counter application does and:
#   1. fetches the card's keys from the machine, diversified for this card;
#   2. issues the card (master key, application DF01, keys, PIN, files, purse);
#   3. serves the cardholder: a PIN-guarded write refused, then accepted after
#      the PIN; a load with the machine's process key; two purchases with the
#      PSAM; balance and counters; a purchase above the balance refused;
#   4. shows the card image.
# Each step prints one line saying what happens and why, then the library
# function and its result for integrators. Any unexpected result ends the job
# with a non-zero status.
# Usage: scripts/demo.sh [build folder or folder of the programs]
#        (default: build; installed: /usr/share/sicard/demo.sh /usr/bin)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
given=${1:-$here/../build}
if [ -x "$given/bin/sicard" ]; then
  bin=$(cd "$given/bin" && pwd)
elif [ -x "$given/sicard" ]; then
  bin=$(cd "$given" && pwd)
else
  echo "demo: no sicard in $given or $given/bin" >&2
  exit 2
fi

work=$(mktemp -d)
smsim_pid=
cleanup() {
  [ -n "$smsim_pid" ] && kill "$smsim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export SICARD_SIM_DIR="$work/ports"
export SICARD_INI="$work/SiCard.ini"
export SICARD_MESSAGE_LOG="$work/messages.log"
mkdir -p "$SICARD_SIM_DIR/COM1"
printf '[READER]\nPORT=COM1\nREADERTYPE=1\n' > "$SICARD_INI"

fail() { echo "demo: $*" >&2; exit 1; }
# Shows a session's output with the fetched keys hidden.
show_masked() { echo "$1" | sed -E 's/(keyOut: ).*/\1（密钥不显示）/'; }
# The value of an output labelled NAME in sicard's output, the Nth of them.
output() { sed -n "s/^ *$2: //p" <<<"$1" | sed -n "${3:-1}p"; }
# Fen as hex digits, in yuan.
yuan() { local fen=$((16#$1)); printf '%d.%02d' $((fen / 100)) $((fen % 100)); }
# One sicard session. A step's line (from echo) gets the result of the step's
# first call beside it; further results, outputs and the library's messages
# follow indented.
session() {
  local status=0
  "$bin/sicard" run | awk '
    /^[A-Za-z_]+ = -?[0-9]+$/ {
      if (step != "") { print step "  -> " $0; step = ""; next }
      print "      " $0; next
    }
    { if (step != "") print step; step = "" }
    /^  / || /^\[/ { print "      " $0; next }
    { step = $0 }
    END { if (step != "") print step }' || status=$?
  return $status
}

divdata=0000000000000001    # the card's diversification data
serial=000000001234         # the blank card's serial number, part of its answer to reset
terminal=123456789012       # the PSAM's terminal number
pin=123456

echo "== 准备模拟设备"
"$bin/sicard-sim" new --family watchdata --layout blank --serial $serial \
  "$SICARD_SIM_DIR/COM1/user.json" >/dev/null
"$bin/sicard-sim" new --family psam --terminal $terminal "$SICARD_SIM_DIR/COM1/psam.json" >/dev/null
echo "COM1 口握奇读卡器：用户卡座放一张空白握奇卡（序列号 $serial），PSAM 卡座放终端号 $terminal 的 PSAM 卡"
# The encryption machine prints the port it chose on its first line.
coproc SMSIM { exec "$bin/sicard-smsim" --mode 30 --port 0 --watch-stdin; }
smsim_pid=$SMSIM_PID
read -r banner <&"${SMSIM[0]}"
port=${banner##*:}
echo "\"三零所\"加密机模拟器在 127.0.0.1:$port 上等待连接"

echo
echo "== 一、向加密机取本卡的密钥（发卡方主密钥按本卡的分散数据 $divdata 分散，卡上只存分散后的密钥）"
keys=$(session <<SESSION
echo 连接加密机（"三零所"，加密机方式）
ConnectToHostByParm 127.0.0.1 $port 1 2
echo 取消费密钥 DPK：消费时 PSAM 用同一主密钥分散出它来算 MAC1
GetKeyFromSM 2 0002 $divdata NULL -
echo 取 TAC 密钥 DTK：卡片用它给每笔交易算 TAC，供中心核对
GetKeyFromSM 2 0003 $divdata NULL -
echo 取圈存密钥 DLK：圈存时加密机用同一主密钥算过程密钥
GetKeyFromSM 2 000A $divdata NULL -
echo 断开加密机
CloseConnect
SESSION
) || { show_masked "$keys"; fail "the machine did not give the keys"; }
show_masked "$keys"
dpk=$(output "$keys" keyOut 1)
dtk=$(output "$keys" keyOut 2)
dlk=$(output "$keys" keyOut 3)
[ ${#dpk} -eq 32 ] && [ ${#dtk} -eq 32 ] && [ ${#dlk} -eq 32 ] || fail "keys missing"

# The blank card answers to the factory key; the issuer's master key replaces it.
factory_key=515A5654524B4D57504C48786E644753
master_key=00112233445566778899AABBCCDDEEFF

echo
echo "== 二、发卡"
session <<SESSION
echo 打开读卡器端口 COM1
OpenPort
echo 复位用户卡：复位应答里是卡片出厂序列号 $serial
ReaderReset -
echo 写主控密钥：用出厂密钥认证并擦除卡片，建 MF 和密钥文件，装入发卡方主控密钥；复位信息文件写入统一序列号 150001234567，此后复位应答里的序列号随之改变
InsertMKey $factory_key $master_key
echo 建立医保应用目录 DF01
CreateDF 2 NULL DF01 D15600000501 1024
echo 在 DF01 里建立密钥文件（8 个密钥）
CreateEF NULL 0000 KEY 0008 0 NULL 0 0 NULL
echo 装入消费密钥 DPK 01（加密机给的分散密钥）
LoadKey 16 DPK 01 1 0 $dpk 1 -
echo 装入 TAC 密钥 DTK 01
LoadKey 16 DTK 01 1 0 $dtk 1 -
echo 装入圈存密钥 DLK 01
LoadKey 16 DLK 01 1 0 $dlk 1 -
echo 装入持卡人密码 PIN 00（$pin，允许输错 3 次）
LoadKey 3 PIN 00 0 3 $pin 1 -
echo 建立持卡人信息文件 0015：谁都能读，改写须先验证持卡人密码（更新权限 F1）
CreateEF NULL 0015 BIN 0020 0 NULL 241 0 NULL
echo 建立医保帐户余额文件（电子钱包），余额为 0
CreateED
echo 结束 DF01 的建立
CreateDF 12 NULL DF01 D15600000501 1024
echo 关闭端口
ClosePort
SESSION

echo
echo "== 三、柜台营业：持卡人来办业务"
day=$(session <<SESSION
echo 打开读卡器端口 COM1
OpenPort
echo 复位用户卡：卡片现在报出发卡时写入的序列号 150001234567
ReaderReset -
echo 进入医保应用 DF01，选中持卡人信息文件 0015
SelectPath 3F00\\DF01\\0015
echo 未验证密码就改写持卡人信息：卡片拒绝（6982 安全状态不满足），文件不变
!WriteEF 1 0000 5A48414E4753414E
echo 持卡人输入密码，卡片核对无误
VeriPIN 00 $pin
echo 验证密码后再改写持卡人信息：这次卡片接受
WriteEF 1 0000 5A48414E4753414E
echo 读回持卡人信息核对（"ZHANGSAN"）
ReadEF 1 0000 08 -
echo 回到 DF01
SelectPath 3F00\\DF01
echo 读余额（分，十六进制）：新卡为 0
GetBalance 02 -
echo 连接加密机：圈存的过程密钥由加密机计算，卡片和柜台都不持有圈存主密钥
ConnectToHostByParm 127.0.0.1 $port 1 2
echo 圈存 100.00 元（2710 分）：加密机给过程密钥，核对卡片的 MAC1，再给卡片 MAC2
AccountLoad 01 000A 2710 20261212090000 $divdata - - - -
echo 第一笔消费 12.50 元（4E2 分）：PSAM 算 MAC1，卡片扣款后回 MAC2 由 PSAM 核对
Consume 01 4E2 0 0 20261212101500 $divdata - - - -
echo 第二笔消费 30.00 元（BB8 分）
Consume 01 BB8 0 0 20261212113000 $divdata - - - -
echo 读余额：应为 100.00 - 12.50 - 30.00 = 57.50 元
GetBalance 02 -
echo 消费 80.00 元（1F40 分）超过余额：卡片拒绝（9401 余额不足），不扣款、不计数
!Consume 01 1F40 0 0 20261212160000 $divdata - - - -
echo 再读余额：仍为 57.50 元
GetBalance 02 -
echo 断开加密机
CloseConnect
echo 关闭端口
ClosePort
SESSION
) || { echo "$day"; fail "a counter step did not end as it should"; }
echo "$day"

# What the day's outputs say, checked and told in plain words.
load_counter=$(output "$day" counterOut 1)
purchase_counter1=$(output "$day" counterOut 2)
purchase_counter2=$(output "$day" counterOut 3)
balance_after=$(output "$day" balanceOut 5)
balance_final=$(output "$day" balanceOut 6)
[ "$(output "$day" dataOut)" = 5A48414E4753414E ] || fail "the cardholder file did not read back"
[ "$balance_after" = 00001676 ] || fail "balance after the purchases is $balance_after, not 00001676"
[ "$balance_final" = "$balance_after" ] || fail "the refused purchase changed the balance"
[ "$load_counter" = 0000 ] && [ "$purchase_counter1" = 0000 ] && [ "$purchase_counter2" = 0001 ] ||
  fail "unexpected counters $load_counter $purchase_counter1 $purchase_counter2"
echo
echo "今日小结：余额 $(yuan "$balance_final") 元；联机交易序号（圈存）用过 $load_counter，脱机交易序号（消费）用过 $purchase_counter1、$purchase_counter2，下一笔分别从 0001、0002 开始；超额消费被拒，余额未变"

echo
echo "== 四、卡片现状（模拟卡映像，密钥不显示）"
"$bin/sicard-sim" show "$SICARD_SIM_DIR/COM1/user.json"
