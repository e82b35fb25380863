<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DSPDevice</name>
    <message>
        <source>An amplifier is connected, but this user is not allowed to open it.

Install the tavo package, which brings the device rule:
sudo apt-get install ./tavo_*.deb
or install the rule by hand, from the source folder:
sudo install -m 644 packaging/linux/70-tavo.rules /etc/udev/rules.d/
sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger

Then unplug the amplifier and plug it in again.</source>
        <translation>已连接功放，但当前用户没有权限打开它。

请安装 tavo 软件包，其中包含设备规则：
sudo apt-get install ./tavo_*.deb
或在源代码目录中手动安装规则：
sudo install -m 644 packaging/linux/70-tavo.rules /etc/udev/rules.d/
sudo udevadm control --reload-rules &amp;&amp; sudo udevadm trigger

然后拔下功放并重新插入。</translation>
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
</context>
</TS>
