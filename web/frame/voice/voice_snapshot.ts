// Plain descriptions of the engine's audio objects for the voice log's export.

export function describeAudioContext(context: AudioContext | null): { state: string; sampleRate: number } | null {
  return context ? { state: context.state, sampleRate: context.sampleRate } : null;
}

export function describeStream(stream: MediaStream | null) {
  if (!stream) return null;
  return {
    id: stream.id,
    tracks: stream.getTracks().map((track) => ({
      id: track.id,
      kind: track.kind,
      label: track.label,
      enabled: track.enabled,
      muted: track.muted,
      readyState: track.readyState,
      settings: typeof track.getSettings === 'function' ? track.getSettings() : {},
    })),
  };
}

export function describeAudioElements(elements: Map<string, HTMLAudioElement>) {
  const described: Record<string, { paused: boolean; muted: boolean; volume: number; readyState: number; sinkId: string | undefined }> = {};
  for (const [key, element] of elements) {
    described[key] = {
      paused: element.paused,
      muted: element.muted,
      volume: element.volume,
      readyState: element.readyState,
      sinkId: (element as HTMLAudioElement & { sinkId?: string }).sinkId,
    };
  }
  return described;
}
