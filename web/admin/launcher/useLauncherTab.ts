// The Launcher Releases tab's state, held by the studio: the release list the frame loads on
// every visit, and the publish form.
import { useCallback, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import { messageOrFallback } from '../../frame/auth/auth_rules';
import type { LauncherRelease } from '../../frame/api/types';
import { publishForm } from './launcher_rules';

export interface TabMessage {
  text: string;
  type: 'success' | 'error';
}

export function useLauncherTab() {
  const [releases, setReleases] = useState<LauncherRelease[]>([]);
  const [loading, setLoading] = useState(false);
  const [version, setVersion] = useState('0.1.1');
  const [buildNumber, setBuildNumber] = useState(2);
  const [releaseNotes, setReleaseNotes] = useState('');
  const [file, setFile] = useState<File | null>(null);
  const [publishing, setPublishing] = useState(false);
  const [message, setMessage] = useState<TabMessage | null>(null);

  const loadReleases = useCallback(async () => {
    setLoading(true);
    setReleases(await apiClient.getLauncherReleases());
    setLoading(false);
  }, []);

  // Returns true when the release was published, so that the form can empty its file chooser.
  const publish = async (): Promise<boolean> => {
    if (!file) return false;
    setPublishing(true);
    setMessage(null);
    try {
      const release = await apiClient.publishLauncherRelease(publishForm(version, buildNumber, releaseNotes, file));
      setMessage({ text: `Published release v${release?.version ?? version} (Build #${release?.buildNumber ?? buildNumber}) successfully!`, type: 'success' });
      setFile(null);
      void loadReleases();
      return true;
    } catch (error) {
      setMessage({ text: messageOrFallback(error, 'Failed to publish launcher release'), type: 'error' });
      return false;
    } finally {
      setPublishing(false);
    }
  };

  return { releases, setReleases, loading, loadReleases, version, setVersion, buildNumber, setBuildNumber, releaseNotes, setReleaseNotes, file, setFile, publishing, message, publish };
}

export type LauncherTabState = ReturnType<typeof useLauncherTab>;
