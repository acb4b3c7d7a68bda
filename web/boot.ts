// The page's first module: starts reading the keyring before React and the shell are evaluated
// (the build runs it as an entry of its own, ahead of React's chunk), so that the secrets are on
// their way while the first frame is being built. The first frame waits for them at most briefly
// (see main.tsx); the web API client and the parts that load later wait for them.
import { migrateLegacyToken, secretStore } from './frame/secrets/secret_store';
import { pageStorage } from './frame/storage/page_storage';

void secretStore.preload((store) => migrateLegacyToken(store, pageStorage));
