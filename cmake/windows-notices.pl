#!/usr/bin/perl
# windows-notices.pl MAP QT-PREFIX BUILD-DIR LICENSE VERSION HOME-PAGE OUTPUT
#
# Writes LICENSES.txt for quorvin.exe from what its link took in, as the
# linker's map lists it: every member of every static library and every
# object file. Each one is Quorvin's own (in BUILD-DIR), Qt's (under
# QT-PREFIX, whose share/quorvin-notices tools/qt-notices wrote when Qt was
# built: which of Qt's objects carry which bundled code), or a Debian
# package's (the mingw-w64 runtime, winpthreads, GCC's runtime), whose notices
# are read from that package's copyright file. Anything else stops the build:
# a library nobody wrote a notice for must not ship unnoticed.
use strict;
use warnings;
use Cwd qw(realpath);
use File::Basename qw(basename);
use JSON::PP;
use Text::Wrap qw(wrap);

@ARGV == 7 or die "usage: windows-notices.pl MAP QT-PREFIX BUILD-DIR LICENSE VERSION HOME-PAGE OUTPUT\n";
my ($map, $qt_prefix, $build_dir, $licence, $version, $home_page, $output) = @ARGV;
$qt_prefix = realpath($qt_prefix);
$build_dir = realpath($build_dir);
# The map names what the link was given, some of it relative to the build folder.
chdir $build_dir or die "$build_dir: $!\n";
my $notices = "$qt_prefix/share/quorvin-notices";
-f "$notices/attribution.json"
    or die "$qt_prefix has no notices of Qt's bundled code (tools/qt-notices); build Qt for Windows anew with tools/qt-for-windows\n";

sub slurp {
    my ($file) = @_;
    open my $h, '<', $file or die "$file: $!\n";
    local $/;
    my $text = <$h>;
    $text =~ s/\r\n/\n/g;
    $text =~ s/\s+\z/\n/;
    return $text;
}

# What the link took in: archive members, and object files given as such.
my (%members, @objects);
open my $m, '<', $map or die "$map: $!\n";
my $section = '';
while (my $line = <$m>) {
    chomp $line;
    if ($line =~ /^Archive member included/) { $section = 'members'; next }
    if ($line =~ /^(?:Discarded input sections|Memory Configuration|Linker script and memory map)/) {
        $section = 'rest';
        next;
    }
    if ($section eq 'members' && $line =~ /^(\S.*\.a)\((.+)\)/) {
        $members{ realpath($1) // $1 }{$2} = 1;
    } elsif ($section eq 'rest' && $line =~ /^LOAD (.+\.(?:o|obj))$/) {
        push @objects, realpath($1) // $1;
    }
}
close $m;
%members or die "$map lists no archive member: is it a GNU ld map?\n";

# Qt's objects: which attribution entries each carries.
my %ids_of;    # "lib/libQt6Core.a\tqhash.cpp.obj" or "-\tGui_resources_1/.rcc/qrc_qpdf.cpp.obj"
open my $t, '<', "$notices/objects.tsv" or die "$notices/objects.tsv: $!\n";
while (<$t>) {
    chomp;
    my ($archive, $object, undef, $ids) = split /\t/, $_, 4;
    my $key = $archive eq '-' ? "-\t$object" : "$archive\t" . basename($object);
    $ids_of{$key}{$_} = 1 for grep { length } split /,/, $ids // '';
    $ids_of{$key} //= {};
}
close $t;

my (%qt_libraries, %bundled, %packages);
my $ours = 0;
my @unknown;
my $classify = sub {
    my ($path, $key_in_qt) = @_;
    if (index($path, "$qt_prefix/") == 0) {
        my $ids = $ids_of{$key_in_qt} or die "$path: not among the objects Qt's build made (objects.tsv)\n";
        $bundled{$_} = 1 for keys %$ids;
        return 1;
    }
    if (index($path, "$build_dir/") == 0) {
        $ours++;
        return 1;
    }
    return 0;
};
my @foreign;
for my $archive (sort keys %members) {
    my $in_qt = index($archive, "$qt_prefix/") == 0;
    my $rel = $in_qt ? substr($archive, length($qt_prefix) + 1) : '';
    for my $member (sort keys %{ $members{$archive} }) {
        next if $classify->($archive, "$rel\t$member");
        push @foreign, $archive;
        last;
    }
    $qt_libraries{$rel} = 1 if $in_qt;
}
for my $object (@objects) {
    # Qt installs an object of its own as .../objects-<config>/<target>/<path>.
    (my $rel = $object) =~ s{^.*/objects-[^/]+/}{};
    next if $classify->($object, "-\t$rel");
    push @foreign, $object;
}

# The rest comes from Debian packages; dpkg says which.
my %package_of;
if (@foreign) {
    open my $dpkg, '-|', 'dpkg', '-S', @foreign or die "dpkg -S: $!\n";
    while (<$dpkg>) {
        chomp;
        my ($package, $path) = /^([^:]+(?::[^:]+)?): (.+)$/ or next;
        $package_of{$path} = $package;
    }
    close $dpkg;
}
my %family_of_package = (
    'mingw-w64-x86-64-dev' => 'mingw-w64',
    'gcc-mingw-w64-x86-64-posix' => 'gcc',
    'g++-mingw-w64-x86-64-posix' => 'gcc',
    'gcc-mingw-w64-x86-64-posix-runtime' => 'gcc',
);
my %families;
for my $path (@foreign) {
    my $package = $package_of{$path} or die "$path: linked into quorvin.exe, but no Debian package has it\n";
    my $family = $family_of_package{$package}
        or die "$path (from $package): linked into quorvin.exe, and cmake/windows-notices.pl knows no notice for it\n";
    # winpthreads is installed twice, as libwinpthread.a and as libpthread.a.
    $family = 'winpthreads' if $family eq 'mingw-w64' && basename($path) =~ /^lib(?:win)?pthread\.a$/;
    $families{$family}{$package} = 1;
}

sub package_version {
    my ($package) = @_;
    my $v = `dpkg-query -W -f='\${Version}' '$package'`;
    return $v;
}

# Paragraphs of a machine-readable Debian copyright file for the files that
# `wanted` accepts, with the licence paragraphs they name.
sub dep5_notice {
    my ($file, $wanted) = @_;
    my @paragraphs = split /\n\n+/, slurp($file);
    my (@kept, %licences);
    for my $p (@paragraphs) {
        next unless $p =~ /^Files:\s*(.*?)(?=^\S|\z)/ms;
        my @patterns = split ' ', $1;
        next unless grep { $wanted->($_) } @patterns;
        push @kept, $p;
        if ($p =~ /^License:\s*(.+)$/m) {
            $licences{$_} = 1 for grep { length } split /\s+(?:and|or)\s+|[(),]/, $1;
        }
    }
    for my $p (@paragraphs) {
        next if $p =~ /^Files:/m;
        next unless $p =~ /^License:\s*(\S+)\s*$/m && $licences{$1};
        push @kept, $p;
    }
    @kept or die "$file: no paragraph for these files\n";
    return join("\n\n", @kept) . "\n";
}

my @entries = @{ JSON::PP->new->decode(slurp("$notices/attribution.json")) };
my %entry = map { $_->{Id} => $_ } @entries;
my @linked = sort { lc($entry{$a}{Name}) cmp lc($entry{$b}{Name}) } grep { $entry{$_} } keys %bundled;
my $qt_source = (split /\n/, slurp("$notices/qt.txt"))[0];
my ($qt_debian_version) = $qt_source =~ /qt6-base (\S+)/;
(my $qt_version = $qt_debian_version) =~ s/[+~-].*//;
# Qt's own libraries; the code it bundles has its own sections.
my @qt_parts = grep { !/Bundled/ } map { basename($_) } sort keys %qt_libraries;

my $out = '';
my $section_number = 0;
sub heading {
    my ($title) = @_;
    $section_number++;
    my $line = "$section_number. $title";
    $out =~ s/\n*\z/\n/;
    $out .= "\n\n$line\n" . ('=' x length $line) . "\n\n";
}
my %printed;    # licence files whose text is already out, by the heading they are under
sub licence_texts {
    my ($name, @files) = @_;
    for my $file (@files) {
        if ($printed{$file}) {
            $out .= "The licence text is the one given under \"$printed{$file}\" above.\n";
            next;
        }
        $printed{$file} = $name;
        $out .= "\n" . slurp("$notices/$file");
    }
}

# A paragraph of text, wrapped to Notepad's width, and a list item.
sub para {
    local $Text::Wrap::columns = 79;
    local $Text::Wrap::huge = 'overflow';
    $out .= wrap('', '', join(' ', @_)) . "\n\n";
}
sub item {
    local $Text::Wrap::columns = 79;
    local $Text::Wrap::huge = 'overflow';
    $out .= wrap('  - ', '    ', join(' ', @_)) . "\n";
}

$out .= "Quorvin $version for Windows: licences and notices\n\n";
para("quorvin.exe holds Quorvin's own code and, linked into the same file, the code listed below,",
     "each with its notice and licence, which follow.");
item("Quorvin $version, under the MIT licence");
item("Qt $qt_version, under the GNU Lesser General Public License version 3");
item("bundled with Qt: " . join(', ', map { $entry{$_}{Name} } @linked)) if @linked;
item("the mingw-w64 runtime") if $families{'mingw-w64'};
item("winpthreads, the POSIX threads of mingw-w64") if $families{winpthreads};
item("GCC's runtime libraries, under the GNU GPL version 3 with the GCC Runtime Library Exception")
    if $families{gcc};

heading("Quorvin");
$out .= slurp($licence);

heading("Qt");
para("quorvin.exe contains Qt $qt_version (The Qt Company Ltd. and other contributors), linked statically:",
     join(', ', @qt_parts) . ".",
     "Qt is used under the GNU Lesser General Public License version 3 (LGPL-3.0-only), whose text",
     "follows at the end of this file together with the GNU General Public License version 3 that it",
     "builds on.");
para("Qt's source: this Qt was built from Debian's qt6-base source package, version $qt_debian_version,",
     "with Debian's patches applied. On Debian 12, \"apt-get source qt6-base=$qt_debian_version\" fetches",
     "it; it is also kept at https://snapshot.debian.org/package/qt6-base/$qt_debian_version/.");
para("Using another Qt: the LGPL lets you run Quorvin with a Qt of your own, for instance a changed one.",
     "Quorvin's own source code is public (see $home_page), so you can rebuild quorvin.exe against it:",
     "build a static Qt for Windows (tools/qt-for-windows in Quorvin's source shows how this one was",
     "configured and built), then build Quorvin with \"cmake --preset mingw\" and the environment",
     "variable QUORVIN_QT_WINDOWS naming your Qt, and \"cmake --build --preset mingw\". Quorvin places",
     "no restriction on changing it for your own use or on reverse engineering to debug such changes.");

for my $id (@linked) {
    my $e = $entry{$id};
    heading($e->{Name});
    $out .= "Version: $e->{Version}\n" if defined $e->{Version};
    $out .= "Part of Qt: $e->{QtUsage}\n" if $e->{QtUsage};
    $out .= "Home page: $e->{Homepage}\n" if $e->{Homepage};
    $out .= "Copyright: $e->{Copyright}\n" if $e->{Copyright};
    $out .= "Licence: $e->{License}" . ($e->{LicenseId} ? " ($e->{LicenseId})" : '') . "\n";
    # The FreeType Licence asks for these words in the documentation.
    my ($year) = ($e->{Copyright} // '') =~ /.*\b((?:19|20)\d\d)\b/s;
    $out .= "Quorvin uses it under the FreeType License (FTL). Portions of this software are\n"
          . "copyright (c) " . ($year // '') . " The FreeType Project (www.freetype.org). All rights reserved.\n"
        if ($e->{LicenseId} // '') =~ /^FTL/;
    licence_texts($e->{Name}, @{ $e->{LicenseFiles} });
}

my $mingw_copyright = '/usr/share/doc/mingw-w64-x86-64-dev/copyright';
if ($families{'mingw-w64'}) {
    heading("The mingw-w64 runtime");
    $out .= "The start-up code, the C runtime and the Windows import libraries of mingw-w64,\n"
          . "from Debian's mingw-w64 " . package_version('mingw-w64-x86-64-dev') . ". From its copyright file:\n\n";
    $out .= dep5_notice($mingw_copyright, sub { $_[0] eq '*' || $_[0] =~ m{^mingw-w64-crt/} });
}
if ($families{winpthreads}) {
    heading("winpthreads");
    $out .= "The POSIX threads library of mingw-w64, from Debian's mingw-w64 "
          . package_version('mingw-w64-x86-64-dev') . ". From its copyright file:\n\n";
    $out .= dep5_notice($mingw_copyright,
        sub { $_[0] =~ m{^mingw-w64-libraries/winpthreads/} && $_[0] !~ m{/tests_pthread/} });
}
if ($families{gcc}) {
    heading("GCC's runtime libraries");
    my ($package) = sort keys %{ $families{gcc} };
    my $copyright = slurp("/usr/share/doc/$package/copyright");
    $copyright =~ /^(GCC RUNTIME LIBRARY EXCEPTION\n.*?requirements of the license of GCC\.\n)/ms
        or die "/usr/share/doc/$package/copyright: no GCC Runtime Library Exception in it\n";
    my $exception = $1;
    $out .= "libgcc and libstdc++ of GCC " . package_version($package) . " (Free Software Foundation, Inc.),\n"
          . "from Debian's mingw-w64 cross compiler. They are under the GNU General Public\n"
          . "License version 3 (its text follows at the end) with the GCC Runtime Library\n"
          . "Exception, version 3.1, which lets a program compiled with GCC carry them\n"
          . "under terms of its own:\n\n$exception";
}

heading("GNU Lesser General Public License, version 3");
licence_texts("GNU Lesser General Public License, version 3", 'licenses/LICENSES/LGPL-3.0-only.txt');
heading("GNU General Public License, version 3");
licence_texts("GNU General Public License, version 3", 'licenses/LICENSES/GPL-3.0-only.txt');

# Windows' editors and the installer's licence page read it as UTF-8 by its
# byte order mark, with Windows' line ends.
$out =~ s/\n/\r\n/g;
open my $o, '>:raw', "$output.new" or die "$output.new: $!\n";
print $o "\xEF\xBB\xBF", $out;
close $o;
rename "$output.new", $output or die "$output: $!\n";
