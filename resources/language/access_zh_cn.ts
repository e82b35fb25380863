<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AccessHelp</name>
    <message>
        <source>This user may not open the amplifier.
The udev rule that allows it is in place (%1);
it takes effect when the amplifier is plugged in.
Plug the amplifier in again.</source>
        <translation>当前用户无权打开功放。
允许打开功放的 udev 规则已安装（%1），
它在功放插入时生效。
请重新插入功放。</translation>
    </message>
    <message>
        <source>This user may not open the amplifier.
Install the tavo package, or the udev rule by hand:
sudo install -m 644 %1 /etc/udev/rules.d/
sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger
Then plug the amplifier in again.</source>
        <translation>当前用户无权打开功放。
请安装 tavo 软件包，或手动安装 udev 规则：
sudo install -m 644 %1 /etc/udev/rules.d/
sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger
然后重新插入功放。</translation>
    </message>
    <message>
        <source>This user may not open the amplifier.
This program runs in a container: the host's udev decides.
Install the udev rule on the host (%1),
and pass the amplifier's /dev/hidraw device into the container
for this user (for example with --device /dev/hidrawN).</source>
        <translation>当前用户无权打开功放。
本程序运行在容器中：权限由宿主机的 udev 决定。
请在宿主机上安装 udev 规则（%1），
并把功放的 /dev/hidraw 设备传入容器、
交给当前用户（例如 --device /dev/hidrawN）。</translation>
    </message>
    <message>
        <source>This user may not open the amplifier.
Logged in remotely (SSH), this user has no seat: the udev rule (%1)
gives the amplifier to the user at the seat and to the group %2.
Join that group, then log in again:
sudo adduser $USER %2</source>
        <translation>当前用户无权打开功放。
远程登录（SSH）的用户没有座席：udev 规则（%1）
只把功放交给座席上的用户和 %2 组。
请加入该组，然后重新登录：
sudo adduser $USER %2</translation>
    </message>
    <message>
        <source>This user may not open the amplifier.
Install the tavo package, or the udev rule by hand:
sudo install -m 644 %1 /etc/udev/rules.d/
sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger
Logged in remotely (SSH), join the group %2, then log in again:
sudo adduser $USER %2</source>
        <translation>当前用户无权打开功放。
请安装 tavo 软件包，或手动安装 udev 规则：
sudo install -m 644 %1 /etc/udev/rules.d/
sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger
远程登录（SSH）时，请加入 %2 组，然后重新登录：
sudo adduser $USER %2</translation>
    </message>
</context>
<context>
    <name>StartPanel</name>
    <message>
        <source>Amplifier found, but no permission
to open it: install the udev rule,
then plug it in again.</source>
        <translation>已找到功放，但没有权限打开。
请安装 udev 规则，
然后重新插入功放。</translation>
    </message>
</context>
<context>
    <name>TitleBar</name>
    <message>
        <source>NO PERMISSION</source>
        <translation>无权限</translation>
    </message>
    <message>
        <source>DEVICE IN USE</source>
        <translation>设备被占用</translation>
    </message>
    <message>
        <source>The amplifier is in use by %1.</source>
        <translation>功放正被 %1 使用。</translation>
    </message>
</context>
</TS>
