// The settings dialog's voice tab: stand-in until the tab is built.
export function VoiceAudioTab() {
  return <p className="text-sm text-slate-400">Voice &amp; Audio</p>;
}
