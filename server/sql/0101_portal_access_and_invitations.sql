-- Parent and learner portal accounts and teacher invitations: what the router needs to tell a
-- new account, an invited teacher and a portal user apart. Their other procedures come later.

create table public.portal_access (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  email text not null check (email = lower(btrim(email))),
  phone text,
  sms_opt_in boolean not null default false,
  full_name text not null default '',
  role text not null check (role in ('guardian', 'learner')),
  status text not null default 'pending' check (status in ('active', 'pending', 'suspended')),
  can_view_profile boolean not null default true,
  can_view_results boolean not null default true,
  can_view_report_cards boolean not null default true,
  can_view_attendance boolean not null default true,
  user_id uuid references auth.users (id) on delete set null,
  claimed_at timestamptz,
  last_login_at timestamptz,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint portal_access_sms_needs_phone check (not sms_opt_in or phone is not null),
  constraint portal_access_school_id_email_key unique (school_id, email)
);
create index portal_access_user_idx on public.portal_access (user_id);
create index portal_access_email_idx on public.portal_access (email);

create or replace function velmora_private.normalise_portal_access() returns trigger
language plpgsql
as $$
begin
  new.email := lower(btrim(new.email));
  if tg_op = 'INSERT' and auth.uid() is not null then
    new.created_by := auth.uid();
    new.user_id := null;
    new.claimed_at := null;
  end if;
  return new;
end $$;

create trigger portal_access_normalise before insert or update of email on public.portal_access
  for each row execute function velmora_private.normalise_portal_access();
create trigger portal_access_touch before update on public.portal_access
  for each row execute function velmora_private.touch_updated_at();

create table public.teacher_invitations (
  id uuid primary key default gen_random_uuid(),
  school_id uuid not null references public.schools (id) on delete cascade,
  email text not null check (email = lower(btrim(email))),
  full_name text not null default '',
  role text not null check (role in ('teacher', 'class_teacher')),
  expires_at timestamptz not null default now() + interval '7 days',
  accepted_at timestamptz,
  accepted_by uuid references auth.users (id) on delete set null,
  email_sent boolean not null default false,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now()
);
create unique index teacher_invitations_open_key on public.teacher_invitations (school_id, email)
  where accepted_at is null;
create index teacher_invitations_email_idx on public.teacher_invitations (email);

alter table public.portal_access enable row level security;
alter table public.teacher_invitations enable row level security;

create policy portal_access_read on public.portal_access for select to authenticated
  using (school_id = (select velmora_private.admin_school()));
create policy portal_access_insert on public.portal_access for insert to authenticated
  with check (school_id = (select velmora_private.admin_write_school()));
create policy portal_access_update on public.portal_access for update to authenticated
  using (school_id = (select velmora_private.admin_write_school()));
create policy portal_access_delete on public.portal_access for delete to authenticated
  using (school_id = (select velmora_private.admin_write_school()));
grant select, delete on public.portal_access to authenticated;
grant insert (school_id, email, phone, sms_opt_in, full_name, role) on public.portal_access to authenticated;
grant update (phone, sms_opt_in) on public.portal_access to authenticated;

create policy teacher_invitations_read on public.teacher_invitations for select to authenticated
  using (school_id = (select velmora_private.admin_school()));
grant select on public.teacher_invitations to authenticated;

-- The schools where the caller holds active portal access (the router reads their codes).
create function velmora_private.portal_schools() returns setof uuid
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  return query select school_id from public.portal_access where user_id = auth.uid() and status = 'active';
end $$;
grant execute on function velmora_private.portal_schools() to authenticated;

create policy schools_read on public.schools for select to authenticated
  using (id = (select velmora_private.staff_school()) or (select velmora_private.is_operator())
         or id in (select velmora_private.portal_schools()));

-- The caller's e-mail when it is confirmed, lower case; null otherwise.
create or replace function velmora_private.confirmed_email() returns text
language sql stable security definer set search_path = public, pg_temp
as $$ select lower(email) from auth.users where id = auth.uid() and email_confirmed_at is not null $$;

create function public.claim_portal_access(p_school_code text) returns setof public.portal_access
language plpgsql volatile security definer set search_path = public, pg_temp
as $$
declare
  v_uid uuid := auth.uid();
  v_email text := velmora_private.confirmed_email();
  v_school uuid;
begin
  if v_uid is null or v_email is null then
    return;
  end if;
  if p_school_code is not null then
    select id into v_school from public.schools where upper(school_code) = upper(btrim(p_school_code));
    if v_school is null then
      return;
    end if;
  end if;
  update public.portal_access
     set user_id = v_uid, claimed_at = coalesce(claimed_at, now()), last_login_at = now()
   where email = v_email and status = 'active' and (user_id is null or user_id = v_uid)
     and (v_school is null or school_id = v_school);
  return query
    select * from public.portal_access
     where user_id = v_uid and status = 'active' and (v_school is null or school_id = v_school)
     order by created_at;
end $$;

create function public.velmora_has_portal_identity() returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$
  select auth.uid() is not null and exists (
    select from public.portal_access
     where user_id = auth.uid() or email = velmora_private.confirmed_email())
$$;

create function public.velmora_my_teacher_invitations() returns jsonb
language sql stable security definer set search_path = public, pg_temp
as $$
  with caller as (
    select u.id, lower(u.email) as email, u.email_confirmed_at is not null as confirmed,
           exists (select from public.school_users s where s.id = u.id) as has_staff_row
      from auth.users u where u.id = auth.uid()
  ), rows as (
    select i.id, i.created_at, s.name as school_name, s.school_code, i.full_name, i.role,
           case when not c.confirmed then 'verify_email'
                when i.expires_at <= now() then 'expired'
                when s.platform_status = 'suspended' then 'school_unavailable'
                else 'ready' end as state,
           c.has_staff_row
      from public.teacher_invitations i
      join public.schools s on s.id = i.school_id
      cross join caller c
     where i.accepted_at is null and i.email = c.email and i.expires_at > now() - interval '7 days'
  )
  select coalesce(jsonb_agg(jsonb_build_object(
           'id', id, 'school_name', school_name, 'school_code', school_code, 'full_name', full_name,
           'role', role, 'state', state, 'can_accept', state = 'ready' and not has_staff_row)
           order by created_at desc), '[]'::jsonb)
    from rows
$$;

revoke execute on function public.claim_portal_access(text), public.velmora_has_portal_identity(),
  public.velmora_my_teacher_invitations() from public, anon;
grant execute on function public.claim_portal_access(text), public.velmora_has_portal_identity(),
  public.velmora_my_teacher_invitations() to authenticated;
