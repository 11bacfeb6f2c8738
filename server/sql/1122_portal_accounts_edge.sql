-- Inviting a portal account's holder: by e-mail (send-portal-invitation) and, for a guardian, by
-- SMS (the invite kind of send-school-sms). Both name the school and its code and point to the
-- portal sign-in address built from the backend's own configured site address; an address the
-- client sends is never used in a message.

-- The account when it may be invited by the caller's school: active, with a linked learner.
create function velmora_private.invitable_portal_access(p_school uuid, p_body jsonb)
returns public.portal_access
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_access public.portal_access;
  v_id text := case when jsonb_typeof(p_body) = 'object' then p_body ->> 'portalAccessId' end;
begin
  if v_id is null or v_id !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' then
    return null;
  end if;
  select * into v_access from public.portal_access where id = v_id::uuid and school_id = p_school;
  return v_access;
end $$;

create function velmora_private.portal_sign_in_address(p_code text) returns text
language sql stable security definer set search_path = pg_catalog
as $$
  select (velmora_private.setting('site_url') #>> '{}') || '/#/portal-login'
         || case when p_code is null then '' else '?school=' || p_code end
$$;

create function edge.send_portal_invitation(p_body jsonb, p_claims jsonb) returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid;
  v_access public.portal_access;
  v_school_row public.schools;
  v_link text;
begin
  if auth.uid() is null then
    return row(401, jsonb_build_object('success', false, 'error', 'Please sign in.'))::edge.reply;
  end if;
  v_school := velmora_private.admin_school();
  if v_school is null then
    return row(403, jsonb_build_object('success', false,
      'error', 'Only a school administrator can invite portal accounts.'))::edge.reply;
  end if;
  if not velmora_private.school_writable(v_school) then
    return row(403, jsonb_build_object('success', false,
      'error', 'This school workspace is suspended. Changes are not allowed.'))::edge.reply;
  end if;
  v_access := velmora_private.invitable_portal_access(v_school, p_body);
  if v_access.id is null then
    return row(404, jsonb_build_object('success', false,
      'error', 'Portal access account was not found in your school.'))::edge.reply;
  end if;
  if v_access.status <> 'active'
     or not exists (select from public.portal_access_students l where l.portal_access_id = v_access.id) then
    return row(400, jsonb_build_object('success', false,
      'error', 'Activate the account and link a learner before inviting.'))::edge.reply;
  end if;

  -- The holder sets the password from the portal sign-in page ("Set or reset my password"), on
  -- the holder's own device; an account without a password is made here when there is none.
  insert into auth.users (email) values (v_access.email) on conflict (email) do nothing;
  select * into v_school_row from public.schools where id = v_school;
  v_link := velmora_private.portal_sign_in_address(v_school_row.school_code);
  insert into velmora_private.email_outbox (kind, to_email, subject, body_text, action_link, meta)
  values ('portal_invitation', v_access.email,
          'Your ' || v_school_row.name || ' parent and learner portal account',
          'Hello ' || coalesce(nullif(btrim(v_access.full_name), ''), 'there') || E',\n\n'
            || v_school_row.name || ' has given you access to its Velmora parent and learner portal. '
            || 'Choose "Parent & learner portal" on Velmora''s sign-in page (' || v_link || '), enter the school code '
            || v_school_row.school_code || ' and this email address, and choose "Set or reset my password" '
            || E'to choose your password. Then sign in with your email and password.',
          v_link, jsonb_build_object('portal_access_id', v_access.id, 'school_id', v_school));
  perform velmora_private.audit(v_school, auth.uid(), 'portal_access.invited', 'portal_access',
                                v_access.id::text, jsonb_build_object('channel', 'email'));
  return row(200, jsonb_build_object('success', true))::edge.reply;
end $$;

-- The invite kind of send-school-sms: one SMS to an active guardian account with a valid mobile
-- number and a linked learner.
create function velmora_private.sms_portal_invite(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_access public.portal_access := velmora_private.invitable_portal_access(p_school, p_body);
  v_phone text;
  v_school public.schools;
begin
  if v_access.id is null then
    return velmora_private.sms_refusal('Portal access account was not found in your school.');
  end if;
  v_phone := velmora_private.sms_phone(v_access.phone);
  if v_access.role <> 'guardian' or v_access.status <> 'active' or v_phone is null
     or not exists (select from public.portal_access_students l where l.portal_access_id = v_access.id) then
    return velmora_private.sms_refusal(
      'Portal access SMS invitations need an active guardian account with a valid mobile number and a linked learner.');
  end if;
  select * into v_school from public.schools where id = p_school;
  perform velmora_private.sms_submit(
    p_school, p_request_key, 'invite', v_phone, null, v_access.id,
    v_school.name || ': your Velmora parent portal access is ready. School code ' || v_school.school_code
      || '. Sign in at ' || velmora_private.portal_sign_in_address(null)
      || ' and choose Set or reset my password.');
  perform velmora_private.audit(p_school, auth.uid(), 'portal_access.invited', 'portal_access',
                                v_access.id::text, jsonb_build_object('channel', 'sms'));
  return jsonb_build_object('success', true, 'submitted', 1);
end $$;

insert into velmora_private.sms_kinds (kind, handler, sends, confirms) values
  ('invite', 'velmora_private.sms_portal_invite', true, false);

revoke all on function velmora_private.invitable_portal_access(uuid, jsonb),
  velmora_private.portal_sign_in_address(text), velmora_private.sms_portal_invite(uuid, jsonb, uuid) from public;
revoke all on function edge.send_portal_invitation(jsonb, jsonb) from public;
grant execute on function edge.send_portal_invitation(jsonb, jsonb) to anon, authenticated;
